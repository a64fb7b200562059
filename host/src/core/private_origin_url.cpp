#include "core/private_origin_url.hpp"

namespace helmark {

bool isUrlOnOrigin(std::string_view url, std::string_view origin) {
  if (!url.starts_with(origin)) return false;
  return url.size() == origin.size() || url[origin.size()] == '/';
}

std::optional<std::string_view> pathOnOrigin(std::string_view url, std::string_view origin) {
  if (!isUrlOnOrigin(url, origin)) return std::nullopt;
  std::string_view path = url.substr(origin.size());
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty()) return std::string_view("/");
  return path;
}

}  // namespace helmark
