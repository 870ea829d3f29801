#include "DroppedPayloadExtraction.h"

#include <glib.h>

#include <cstdint>
#include <memory>
#include <span>

#include "DropRules.h"
#include "DroppedFile.h"
#include "GLibHolders.h"
#include "Image.h"
#include "TextRules.h"

namespace brindlet {
namespace {

// Every image decode of a drop goes through here: one decode gives the PNG and the thumbnail.
std::optional<DroppedImage> decodeImage(std::string_view bytes) {
  std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size());
  const auto decoded = data.empty() ? std::nullopt : Image::decode(data);
  if (!decoded) {
    return std::nullopt;
  }
  const auto png = decoded->pngData();
  if (!png) {
    return std::nullopt;
  }
  DroppedImage image;
  image.pngData.assign(png->begin(), png->end());
  image.width = decoded->width();
  image.height = decoded->height();
  image.thumbnail = decoded->thumbnailDataURI(drop::kThumbnailEdge);
  return image;
}

std::string localTimeOfDay() {
  std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> now(g_date_time_new_now_local(),
                                                               &g_date_time_unref);
  GCharPtr text(g_date_time_format(now.get(), "%H:%M"));
  return text ? text.get() : "";
}

std::optional<DroppedPayload> payloadFromFile(const std::string& path) {
  auto file = drop::regularFileAt(path);
  if (!file) {
    return std::nullopt;
  }
  std::optional<std::string> contents;
  if (drop::imageFileSizeAllowed(file->size)) {
    contents = drop::readRegularFile(*file, kMaxImageBytes);
    if (contents) {
      if (auto image = decodeImage(*contents)) {
        image->title = drop::fileTitle(path);
        image->fileStem = drop::fileStem(path);
        return DroppedPayload{std::move(*image)};
      }
    }
  }
  if (!drop::isTextExtension(drop::lowerCaseExtension(path)) ||
      !drop::textFileSizeAllowed(file->size)) {
    return std::nullopt;
  }
  if (!contents) {
    contents = drop::readRegularFile(*file, drop::kMaxTextBytes);
  }
  // Checked again: the file may have grown since it was looked at.
  if (!contents || !drop::textFileSizeAllowed(contents->size()) || !isValidUTF8(*contents) ||
      !drop::hasVisibleText(*contents)) {
    return std::nullopt;
  }
  return DroppedPayload{DroppedText{std::move(*contents)}};
}

}  // namespace

std::vector<DroppedPayload> payloadsFromFileURIs(const std::vector<std::string>& uris) {
  std::vector<DroppedPayload> payloads;
  for (const auto& path : drop::firstFilePaths(uris)) {
    if (auto payload = payloadFromFile(path)) {
      payloads.push_back(std::move(*payload));
    }
  }
  return payloads;
}

std::optional<DroppedPayload> payloadFromImageData(std::string_view bytes) {
  if (bytes.empty() || !drop::imageDataSizeAllowed(bytes.size())) {
    return std::nullopt;
  }
  auto image = decodeImage(bytes);
  if (!image) {
    return std::nullopt;
  }
  image->title = drop::imageSizeTitle(image->width, image->height, localTimeOfDay());
  return DroppedPayload{std::move(*image)};
}

std::optional<DroppedPayload> payloadFromPlainText(std::string_view text) {
  if (!drop::plainTextSizeAllowed(text.size()) || !isValidUTF8(text) ||
      !drop::hasVisibleText(text)) {
    return std::nullopt;
  }
  return DroppedPayload{DroppedText{std::string(text)}};
}

}  // namespace brindlet
