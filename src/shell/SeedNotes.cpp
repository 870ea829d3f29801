/*
 * Adds the image note first and the text second, each in its own try block, so a failure to add
 * one does not cost the other.
 */
#include "SeedNotes.h"

#include <exception>
#include <string_view>

#include "Image.h"
#include "SampleImage.h"
#include "SessionStore.h"

namespace brindlet {

void seedNotes(SessionStore& store, const std::optional<std::string>& imagePath,
               const std::function<std::string()>& display) {
  std::optional<Image> image;
  if (imagePath) {
    image = Image::decodeFile(*imagePath);
  }
  if (!image) {
    image = drawSampleImage();
  }
  try {
    if (image) {
      // The view passed below only borrows these bytes, so png has to live through the call.
      const ImageBytes png = imagePNG(*image);
      store.addPNG(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                   "海边的小城.png", display(), std::nullopt, std::nullopt, std::nullopt);
    }
  } catch (const std::exception&) {
    // Seeding goes on without the image note.
  }
  try {
    store.addText("A little idea\nKeep useful things close.\nTake a breath.", display());
  } catch (const std::exception&) {
  }
}

}  // namespace brindlet
