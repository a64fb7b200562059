#include "core/asset_server.hpp"

#include <algorithm>
#include <map>
#include <sstream>

#include "core/brotli_decompress.hpp"
#include "core/utf8_text.hpp"

namespace helmark {
namespace {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string contentTypeFor(std::string_view key) {
  if (endsWith(key, ".html")) return "text/html";
  if (endsWith(key, ".js")) return "text/javascript";
  if (endsWith(key, ".css")) return "text/css";
  if (endsWith(key, ".svg")) return "image/svg+xml";
  if (endsWith(key, ".png")) return "image/png";
  if (endsWith(key, ".ico")) return "image/x-icon";
  if (endsWith(key, ".json")) return "application/json";
  return "application/octet-stream";
}

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream stream{std::string(text)};
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

}  // namespace

std::string decodeRequestPath(std::string_view path) {
  std::string bytes;
  bytes.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size()) {
      int high = hexDigitValue(path[i + 1]);
      int low = hexDigitValue(path[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(path[i]);  // a "%" that starts no escape stays as it is
  }
  return validUtf8(bytes);
}

std::string applyPolicyToPage(const EmbeddedAssetSet& assets, std::string_view policy, std::string_view pageKey) {
  // Directive name -> sources; the header's directive order follows this map.
  std::map<std::string, std::vector<std::string>> directives;
  std::size_t start = 0;
  while (start <= policy.size()) {
    auto end = policy.find(';', start);
    auto piece = policy.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    auto words = splitWords(piece);
    if (!words.empty()) {
      auto& sources = directives[words.front()];
      sources.insert(sources.end(), words.begin() + 1, words.end());
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  std::vector<std::string> scriptHashes = assets.scriptHashSources;
  if (auto page = assets.inlineScriptHashes.find(pageKey); page != assets.inlineScriptHashes.end()) {
    scriptHashes.insert(scriptHashes.end(), page->second.begin(), page->second.end());
  }
  if (!scriptHashes.empty()) {
    auto& scriptSources = directives["script-src"];
    if (std::find(scriptSources.begin(), scriptSources.end(), "'self'") == scriptSources.end()) {
      scriptSources.push_back("'self'");
    }
    scriptSources.insert(scriptSources.end(), scriptHashes.begin(), scriptHashes.end());
  }
  // Pages carry no style hashes, so "style-src" stays as configured.

  std::string header;
  for (const auto& [name, sources] : directives) {
    if (!header.empty()) header += "; ";
    header += name;
    for (const auto& source : sources) header += " " + source;
  }
  return header;
}

const EmbeddedFile* findAsset(const EmbeddedAssetSet& assets, std::string_view requestPath) {
  std::string_view path = requestPath;
  if (endsWith(path, "/")) path.remove_suffix(1);
  std::string candidate = decodeRequestPath(path);
  if (candidate.empty()) {
    candidate = "index.html";
  } else if (candidate.front() == '/') {
    candidate.erase(0, 1);
  }

  for (const auto& key :
       {"/" + candidate, "/" + candidate + ".html", "/" + candidate + "/index.html", std::string(kShellPageKey)}) {
    if (const EmbeddedFile* file = assets.find(key)) return file;
  }
  return nullptr;
}

bool servesShellPage(const EmbeddedAssetSet& assets, std::string_view requestPath) {
  const EmbeddedFile* file = findAsset(assets, requestPath);
  return file && file->key == kShellPageKey;
}

AssetResponse serveEmbeddedAsset(const EmbeddedAssetSet& assets, const std::optional<std::string>& securityPolicy,
                                 std::string_view requestPath) {
  const EmbeddedFile* file = findAsset(assets, requestPath);
  AssetResponse response;
  if (!file) {
    // Only a build without its page gets here; answer with nothing rather than crash.
    response.resolvedKey = kShellPageKey;
    response.contentType = "text/html";
    return response;
  }
  response.resolvedKey = std::string(file->key);
  response.contentType = contentTypeFor(file->key);
  if (auto bytes = brotliDecompress(file->compressed)) response.body = std::move(*bytes);

  if (endsWith(response.resolvedKey, ".html") && securityPolicy) {
    response.contentSecurityPolicy = applyPolicyToPage(assets, *securityPolicy, response.resolvedKey);
  }
  return response;
}

std::vector<std::pair<std::string, std::string>> assetResponseHeaders(const AssetResponse& asset) {
  std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", asset.contentType}};
  if (asset.contentSecurityPolicy) headers.emplace_back("Content-Security-Policy", *asset.contentSecurityPolicy);
  return headers;
}

}  // namespace helmark
