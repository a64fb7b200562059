// Build step: turns the checked settings, the shell's build output and the
// window icon into one generated C++ source that the host compiles in.
//
//   embed_assets <settings.json> <dist dir> <icon.ico> <output.cpp>
//
// Every file of the dist folder becomes a brotli-compressed entry keyed by
// "/" + its relative path; every ".js" file gets a "'sha256-<base64>'" source
// (sorted by file name); every ".html" file gets the hash sources of its
// inline scripts; every image of the icon becomes RGBA bytes, the first
// (32x32) the window icon and the rest its larger sizes.

#include <brotli/encode.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include "asset_hashes.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace helmark::build;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes brotliCompress(const Bytes& input) {
  Bytes output(BrotliEncoderMaxCompressedSize(input.size()) + 1024);
  std::size_t size = output.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(), input.data(),
                             &size, output.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  output.resize(size);
  return output;
}

std::uint32_t le32(const Bytes& data, std::size_t at) {
  return data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (static_cast<std::uint32_t>(data[at + 3]) << 24);
}

struct DecodedImage {
  int size;
  Bytes rgba;
};

// Decodes one image of an .ico file. An image stored as PNG (the large ones)
// goes to the PNG loader as it is; any other to gdk-pixbuf's ico loader, in a
// copy of the file that holds only that image.
DecodedImage decodeIconImage(const Bytes& ico, std::size_t index) {
  static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const std::size_t entry = 6 + 16 * index;
  std::uint32_t size = le32(ico, entry + 8);
  std::uint32_t offset = le32(ico, entry + 12);
  if (static_cast<std::uint64_t>(offset) + size > ico.size()) throw std::runtime_error("truncated icon file");
  const auto image = ico.begin() + offset;
  const bool isPng =
      size >= sizeof kPngSignature && std::equal(std::begin(kPngSignature), std::end(kPngSignature), image);
  Bytes single;
  if (isPng) {
    single.assign(image, image + size);
  } else {
    single.assign(ico.begin(), ico.begin() + 6);
    single.insert(single.end(), ico.begin() + entry, ico.begin() + entry + 16);
    single[4] = 1;
    single[5] = 0;
    single[6 + 12] = 22;
    single[6 + 13] = single[6 + 14] = single[6 + 15] = 0;
    single.insert(single.end(), image, image + size);
  }

  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new_with_type(isPng ? "png" : "ico", &error);
  if (!loader || !gdk_pixbuf_loader_write(loader, single.data(), single.size(), &error) ||
      !gdk_pixbuf_loader_close(loader, &error)) {
    throw std::runtime_error(std::string("cannot decode the icon: ") + (error ? error->message : "unknown error"));
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  g_autoptr(GdkPixbuf) rgba = gdk_pixbuf_get_has_alpha(pixbuf) ? GDK_PIXBUF(g_object_ref(pixbuf))
                                                               : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  int width = gdk_pixbuf_get_width(rgba), height = gdk_pixbuf_get_height(rgba);
  if (width != height || gdk_pixbuf_get_bits_per_sample(rgba) != 8) {
    throw std::runtime_error("every icon image must be square with 8 bits per sample");
  }
  Bytes pixels;
  const guint8* data = gdk_pixbuf_read_pixels(rgba);
  int stride = gdk_pixbuf_get_rowstride(rgba);
  for (int row = 0; row < height; ++row)
    pixels.insert(pixels.end(), data + row * stride, data + row * stride + width * 4);
  return {width, std::move(pixels)};
}

// Every image of an .ico file, in file order; the first must be 32 x 32.
std::vector<DecodedImage> iconImagesRgba(const fs::path& path) {
  Bytes ico = readFile(path);
  if (ico.size() < 22 || ico[0] != 0 || ico[1] != 0 || ico[2] != 1 || ico[3] != 0 || (ico[4] | ico[5] << 8) == 0) {
    throw std::runtime_error(path.string() + " is not an icon file");
  }
  const std::size_t count = ico[4] | ico[5] << 8;
  if (ico.size() < 6 + 16 * count) throw std::runtime_error("truncated icon file");
  std::vector<DecodedImage> images;
  for (std::size_t i = 0; i < count; ++i) images.push_back(decodeIconImage(ico, i));
  if (images.front().size != 32) throw std::runtime_error("the first icon image must be 32x32");
  return images;
}

void writeArray(std::ostream& out, const std::string& name, const Bytes& bytes) {
  out << "alignas(8) const std::uint8_t " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) out << (i % 24 == 0 ? "\n" : "") << int(bytes[i]) << ',';
  out << "\n};\n";
}

std::string quoted(const std::string& text) { return nlohmann::json(text).dump(); }

// A settings key names its BuildSettings field: COMPANY_DOMAIN -> companyDomain.
std::string fieldName(const std::string& key) {
  std::string name;
  bool upper = false;
  for (char c : key) {
    if (c == '_') {
      upper = !name.empty();
    } else {
      name += upper ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      upper = false;
    }
  }
  return name;
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 5) {
    std::cerr << "usage: embed_assets <settings.json> <dist dir> <icon.ico> <output.cpp>\n";
    return 2;
  }
  // Kept in the file's order, which the settings check puts in the fields' order.
  auto settings = nlohmann::ordered_json::parse(readFile(argv[1]));
  fs::path dist = argv[2];
  if (!fs::exists(dist / "index.html")) throw std::runtime_error(dist.string() + " holds no index.html");

  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), dist));
  }
  std::sort(files.begin(), files.end());

  std::ostringstream out;
  out << "// Generated by embed_assets; do not edit.\n#include \"core/generated_build.hpp\"\n\n"
         "namespace helmark {\nnamespace {\n";
  std::vector<std::pair<std::string, std::string>> entries;  // key, array name
  std::vector<std::pair<std::string, std::string>> scripts;  // file name, content
  std::map<std::string, std::vector<std::string>> pageHashes;
  for (std::size_t i = 0; i < files.size(); ++i) {
    Bytes bytes = readFile(dist / files[i]);
    std::string key = "/" + files[i].generic_string();
    std::string name = "asset" + std::to_string(i);
    writeArray(out, name, brotliCompress(bytes));
    entries.emplace_back(key, name);
    std::string text(bytes.begin(), bytes.end());
    if (files[i].extension() == ".js") scripts.emplace_back(files[i].filename().string(), text);
    if (files[i].extension() == ".html") {
      auto& hashes = pageHashes[key];
      for (const auto& script : inlineScripts(text)) hashes.push_back(sha256Source(script));
    }
  }
  const std::vector<std::string> scriptHashes = scriptHashSources(std::move(scripts));
  const auto icons = iconImagesRgba(argv[3]);
  for (std::size_t i = 0; i < icons.size(); ++i) writeArray(out, "windowIcon" + std::to_string(i), icons[i].rgba);
  if (icons.size() > 1) {
    out << "const IconImage largerIcons[] = {";
    for (std::size_t i = 1; i < icons.size(); ++i) out << "{" << icons[i].size << ", windowIcon" << i << "}, ";
    out << "};\n";
  }

  out << "}  // namespace\n\nconst GeneratedBuild& generatedBuild() {\n  static const GeneratedBuild build{\n"
      << "      .settings = {\n";
  // Designated by field name, so a key out of the fields' order fails to compile
  // instead of filling the wrong field.
  for (const auto& item : settings.items()) {
    const auto& value = item.value();
    out << "          ." << fieldName(item.key()) << " = "
        << quoted(value.is_string() ? value.get<std::string>() : value.dump()) << ",\n";
  }
  if (!settings.contains("SERVICE_PORT")) out << "          .servicePort = \"\",\n";  // the standard 443
  out << "      },\n      .assets = {\n          .files = {\n";
  for (const auto& [key, name] : entries) out << "              {" << quoted(key) << ", " << name << "},\n";
  out << "          },\n          .scriptHashSources = {\n";
  for (const auto& source : scriptHashes) out << "              " << quoted(source) << ",\n";
  out << "          },\n          .inlineScriptHashes = {\n";
  for (const auto& [page, hashes] : pageHashes) {
    out << "              {" << quoted(page) << ", {";
    for (const auto& hash : hashes) out << quoted(hash) << ", ";
    out << "}},\n";
  }
  out << "          },\n      },\n      .windowIcon = {windowIcon0, " << (icons.size() > 1 ? "largerIcons" : "{}")
      << "},\n  };\n  return build;\n}\n\n}  // namespace helmark\n";

  // Rewrite only on change, so an unchanged shell build does not recompile the host.
  std::string generated = out.str();
  fs::path output = argv[4];
  if (fs::exists(output)) {
    Bytes old = readFile(output);
    if (std::string(old.begin(), old.end()) == generated) return 0;
  }
  std::ofstream(output, std::ios::binary) << generated;
  return 0;
} catch (const std::exception& error) {
  std::cerr << "embed_assets: " << error.what() << "\n";
  return 1;
}
