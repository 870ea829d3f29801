/*
 * Finds the regular file, opens it under the cap and reads it to the end; the first step to fail
 * decides the kind and reason returned, without bytes.
 */
#include "BoundedFile.h"

namespace brindlet {
namespace {

BoundedFile failed(FileFailure failure) {
  return BoundedFile{std::nullopt, failure.kind, std::move(failure.reason)};
}

}  // namespace

BoundedFile readBoundedFile(const std::filesystem::path& path, std::size_t maxBytes) {
  FileFailure why;
  const auto file = regularFileAt(path, &why);
  if (!file) {
    return failed(std::move(why));
  }
  auto opened = OpenedFile::open(*file, maxBytes, &why);
  if (!opened) {
    return failed(std::move(why));
  }
  auto contents = opened->readToEnd();
  if (!contents) {
    // A failed read is recorded in the opened file, not in why.
    return failed(opened->failure());
  }
  return BoundedFile{std::move(contents), BoundedFile::Failure::none, {}};
}

}  // namespace brindlet
