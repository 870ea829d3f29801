/*
 * Turns the data kinds of a drop into image or text payloads, stopping at the first kind that
 * yields something. extractPayloads fetches a kind and hands it to the matching payload function;
 * files and raw image data both pass through imageFrom, which leaves the title to its caller.
 * Failure is an empty optional or an empty list throughout, and that is what moves the search on
 * to the next kind.
 */
#include "DroppedPayloadExtraction.h"

#include <glib.h>

#include <cstdint>
#include <memory>
#include <span>

#include "DropDestination.h"
#include "DropRules.h"
#include "GLibHolders.h"
#include "Image.h"
#include "ImageLimits.h"
#include "RegularFile.h"
#include "TextRules.h"

namespace brindlet {
namespace {

// Every image of a drop ends here: one decode gives the PNG, the thumbnail and the size.
std::optional<DroppedImage> imageFrom(std::optional<Image> decoded,
                                      const DroppedNotePreparer& prepare) {
  // An empty optional is accepted here, so callers can pass a decoder's result on unchecked.
  if (!decoded) {
    return std::nullopt;
  }
  const auto png = decoded->pngData();
  if (!png) {
    return std::nullopt;
  }
  DroppedImage image;
  image.width = decoded->width();
  image.height = decoded->height();
  image.thumbnail = decoded->thumbnailDataURI(kThumbnailMaxEdge);
  // Size and thumbnail have been read by now; the decoded picture is released before the PNG is
  // copied, so the two copies of the PNG don't add to it.
  decoded.reset();
  image.pngData.assign(png->begin(), png->end());
  if (prepare) {
    // Gets a view of the payload's own bytes, which stay in pngData whether or not a file is
    // prepared.
    image.prepared = prepare(image.pngData);
  }
  return image;
}

std::string localTimeOfDay() {
  std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> now(g_date_time_new_now_local(),
                                                               &g_date_time_unref);
  GCharPtr text(g_date_time_format(now.get(), "%H:%M"));
  // The formatter may return null; the time is then empty text.
  return text ? text.get() : "";
}

std::optional<DroppedPayload> payloadFromFile(const std::string& path,
                                              const DroppedNotePreparer& prepare) {
  auto file = regularFileAt(path);
  if (!file) {
    return std::nullopt;
  }
  // Decoded while it is read: a file that is no picture stops after its first few kilobytes.
  if (drop::imageFileSizeAllowed(file->size)) {
    if (auto opened = OpenedFile::open(*file, kMaxImageBytes)) {
      auto decoded = Image::decodeStream(
          [&](std::uint8_t* into, std::size_t capacity) { return opened->read(into, capacity); });
      // A failure here is not final: the file falls through to the text rules below. So a plain
      // text file is first tried as a picture, while a picture with a text extension still becomes
      // an image.
      if (auto image = imageFrom(std::move(decoded), prepare)) {
        image->title = drop::fileTitle(path);
        image->fileStem = drop::fileStem(path);
        return DroppedPayload{std::move(*image)};
      }
    }
  }
  // The extension and the size found earlier are checked before the contents are read, so a large
  // or unrelated file costs no second read.
  if (!drop::isTextExtension(drop::lowerCaseExtension(path)) ||
      !drop::textFileSizeAllowed(file->size)) {
    return std::nullopt;
  }
  auto contents = readRegularFile(*file, drop::kMaxTextBytes);
  // Checked again: the file may have changed since it was looked at.
  if (!contents || !drop::textFileSizeAllowed(contents->size()) || !isValidUTF8(*contents) ||
      !drop::hasVisibleText(*contents)) {
    return std::nullopt;
  }
  return DroppedPayload{DroppedText{std::move(*contents)}};
}

}  // namespace

std::vector<DroppedPayload> payloadsFromFileURIs(const std::vector<std::string>& uris,
                                                 const DroppedNotePreparer& prepare) {
  std::vector<DroppedPayload> payloads;
  for (const auto& path : drop::firstFilePaths(uris)) {
    // An unusable file is skipped without ending the loop: of three files with a bad second one,
    // the first and third are returned in that order.
    if (auto payload = payloadFromFile(path, prepare)) {
      payloads.push_back(std::move(*payload));
    }
  }
  return payloads;
}

std::optional<DroppedPayload> payloadFromImageData(std::string_view bytes,
                                                   const DroppedNotePreparer& prepare) {
  // The size limit comes before the decoder sees the bytes.
  if (bytes.empty() || !drop::imageDataSizeAllowed(bytes.size())) {
    return std::nullopt;
  }
  std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size());
  auto image = imageFrom(Image::decode(data), prepare);
  if (!image) {
    return std::nullopt;
  }
  image->title = drop::imageSizeTitle(image->width, image->height, localTimeOfDay());
  return DroppedPayload{std::move(*image)};
}

std::optional<DroppedPayload> payloadFromPlainText(std::string_view text) {
  // All checks run on the view; the text is copied only once accepted.
  if (!drop::plainTextSizeAllowed(text.size()) || !isValidUTF8(text) ||
      !drop::hasVisibleText(text)) {
    return std::nullopt;
  }
  return DroppedPayload{DroppedText{std::string(text)}};
}

std::vector<DroppedPayload> extractPayloads(const DropOffer& offer,
                                            const DroppedNotePreparer& prepare,
                                            const std::function<bool()>& cancelled) {
  // The order of preference is the one kinds() gives; the switch adds none of its own.
  for (DropDataKind kind : offer.kinds()) {
    switch (kind) {
      case DropDataKind::FileURIs:
        if (auto data = offer.fetch(kind, kMaxDroppedURIListBytes, cancelled)) {
          auto payloads = payloadsFromFileURIs(data->uris, prepare);
          // A list with no usable file counts as nothing, so the same drop can still yield its
          // image data or text.
          if (!payloads.empty()) {
            return payloads;
          }
        }
        break;
      case DropDataKind::ImageData:
        if (auto data = offer.fetch(kind, kMaxImageBytes, cancelled)) {
          // Only a view into the fetched data, which lives until the end of this if block.
          const std::string_view bytes(reinterpret_cast<const char*>(data->image.data()),
                                       data->image.size());
          if (auto payload = payloadFromImageData(bytes, prepare)) {
            return {std::move(*payload)};
          }
        }
        break;
      case DropDataKind::PlainText:
        if (auto data = offer.fetch(kind, drop::kMaxTextBytes, cancelled)) {
          if (auto payload = payloadFromPlainText(data->text)) {
            return {std::move(*payload)};
          }
        }
        break;
    }
  }
  return {};
}

}  // namespace brindlet
