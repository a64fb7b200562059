// The release executable read as Windows reads it: its icon, version
// information, manifest and the main thread's stack, against the values
// written here.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/text/utf16.hpp"
#include "support/test_environment.hpp"

namespace helmark::win32::testing {
namespace {

#pragma pack(push, 2)
struct IconGroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
struct IconGroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

class ReleaseExecutable : public ::testing::Test {
 protected:
  void SetUp() override {
    module =
        LoadLibraryExW(releaseHostPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
  }

  std::string resource(const wchar_t* name, const wchar_t* type) const {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return std::string(data, SizeofResource(module, found));
  }

  HMODULE module = nullptr;
};

struct PngSize {
  std::uint32_t width = 0, height = 0;
};

// The size in a PNG's header; zero for anything that is no PNG.
PngSize pngSize(const std::string& image) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (image.size() < 24 || image.compare(0, 8, kSignature, 8) != 0 || image.compare(12, 4, "IHDR") != 0) return {};
  const auto big = [&](std::size_t at) {
    return std::uint32_t(std::uint8_t(image[at])) << 24 | std::uint32_t(std::uint8_t(image[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(image[at + 2])) << 8 | std::uint32_t(std::uint8_t(image[at + 3]));
  };
  return {big(16), big(20)};
}

// The icon groups the executable holds: "#<number>" for a numbered one.
std::vector<std::wstring> iconGroupNames(HMODULE module) {
  std::vector<std::wstring> names;
  EnumResourceNamesW(
      module, RT_GROUP_ICON,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
        reinterpret_cast<std::vector<std::wstring>*>(found)->push_back(
            IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : std::wstring(name));
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&names));
  return names;
}

TEST_F(ReleaseExecutable, TheIconIsGroup32512OfThreePngImages) {
  // The number Windows looks up first for a program's icon (IDI_APPLICATION's).
  EXPECT_EQ(iconGroupNames(module), std::vector<std::wstring>{L"#32512"});

  const std::string group = resource(MAKEINTRESOURCEW(32512), RT_GROUP_ICON);
  ASSERT_GE(group.size(), sizeof(IconGroupHeader));
  IconGroupHeader header;
  std::memcpy(&header, group.data(), sizeof(header));
  EXPECT_EQ(header.type, 1) << "an icon group, not a cursor's";
  ASSERT_EQ(group.size(), sizeof(header) + header.count * sizeof(IconGroupEntry));

  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
  std::multiset<std::string> embedded;
  for (WORD i = 0; i < header.count; ++i) {
    IconGroupEntry entry;
    std::memcpy(&entry, group.data() + sizeof(header) + i * sizeof(entry), sizeof(entry));
    const std::string image = resource(MAKEINTRESOURCEW(entry.id), RT_ICON);
    const PngSize size = pngSize(image);
    EXPECT_NE(size.width, 0u) << "image " << entry.id << " is not stored as PNG";
    // The directory's 0 stands for 256.
    EXPECT_EQ(size.width, entry.width ? entry.width : 256u) << "image " << entry.id;
    EXPECT_EQ(size.height, entry.height ? entry.height : 256u) << "image " << entry.id;
    EXPECT_EQ(entry.bytes, image.size());
    sizes.emplace_back(size.width, size.height);
    embedded.insert(image);
  }
  std::sort(sizes.begin(), sizes.end());
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expectedSizes = {{32, 32}, {128, 128}, {256, 256}};
  EXPECT_EQ(sizes, expectedSizes);

  // The images the repository draws, byte for byte.
  std::multiset<std::string> drawn;
  WIN32_FIND_DATAW file;
  HANDLE search = FindFirstFileW((iconDirectory() + L"\\*.png").c_str(), &file);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do drawn.insert(readFile(iconDirectory() + L"\\" + file.cFileName));
  while (FindNextFileW(search, &file));
  FindClose(search);
  EXPECT_TRUE(embedded == drawn) << "the icon's images differ from the PNG files in the icon folder";
}

// One node of a version resource: its key, its value's bytes and its children.
struct VersionNode {
  std::wstring key;
  WORD type = 0;  // 1: text
  std::string value;
  std::vector<VersionNode> children;

  std::vector<std::wstring> childKeys() const {
    std::vector<std::wstring> keys;
    for (const VersionNode& child : children) keys.push_back(child.key);
    return keys;
  }
  const VersionNode* child(std::wstring_view wanted) const {
    for (const VersionNode& node : children) {
      if (node.key == wanted) return &node;
    }
    return nullptr;
  }
  // A text value up to its terminating zero.
  std::wstring text() const {
    std::wstring characters(value.size() / sizeof(wchar_t), L'\0');
    std::memcpy(characters.data(), value.data(), characters.size() * sizeof(wchar_t));
    return characters.substr(0, characters.find(L'\0'));
  }
};

std::size_t alignedToFour(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

WORD wordAt(const char* data) {
  WORD word;
  std::memcpy(&word, data, sizeof(word));
  return word;
}

// The node at the start of `data`, as the version resource lays it out:
// length, value length, type, key, padding, value, padding, children. None
// when it overruns `size`.
std::optional<VersionNode> readVersionNode(const char* data, std::size_t size) {
  if (size < 6) return std::nullopt;
  const std::size_t length = wordAt(data);
  const WORD valueLength = wordAt(data + 2);
  VersionNode node;
  node.type = wordAt(data + 4);
  if (length < 6 || length > size) return std::nullopt;
  std::size_t at = 6;
  for (; at + 1 < length && wordAt(data + at) != 0; at += 2) node.key += static_cast<wchar_t>(wordAt(data + at));
  at = std::min(alignedToFour(at + 2), length);
  // A text value's length counts characters, a binary one's bytes.
  const std::size_t valueBytes = std::min<std::size_t>(node.type == 1 ? valueLength * 2u : valueLength, length - at);
  node.value.assign(data + at, valueBytes);
  for (at = alignedToFour(at + valueBytes); at + 6 <= length && wordAt(data + at) != 0;) {
    std::optional<VersionNode> child = readVersionNode(data + at, length - at);
    if (!child) return std::nullopt;
    node.children.push_back(std::move(*child));
    at = alignedToFour(at + wordAt(data + at));
  }
  return node;
}

TEST_F(ReleaseExecutable, TheFixedVersionIsThatOfAWindowsApplication) {
  const std::wstring path = releaseHostPath();
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));

  // 1.0.0.0, each half as major.minor and build.revision.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, DWORD(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
  EXPECT_EQ(fixed->dwFileSubtype, DWORD(VFT2_UNKNOWN));
}

TEST_F(ReleaseExecutable, TheVersionStringsAreOneLanguageNeutralTableOfSixKeys) {
  const std::string raw = resource(MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  const std::optional<VersionNode> root = readVersionNode(raw.data(), raw.size());
  ASSERT_TRUE(root.has_value()) << "the version resource does not parse";
  EXPECT_EQ(root->key, L"VS_VERSION_INFO");
  EXPECT_EQ(root->childKeys(), (std::vector<std::wstring>{L"StringFileInfo", L"VarFileInfo"}));

  // One table: no language, Unicode (code page 1200).
  const VersionNode* strings = root->child(L"StringFileInfo");
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(strings->childKeys(), std::vector<std::wstring>{L"000004b0"});
  const VersionNode* translations = root->child(L"VarFileInfo");
  ASSERT_NE(translations, nullptr);
  ASSERT_EQ(translations->childKeys(), std::vector<std::wstring>{L"Translation"});
  // Language 0x0000 then code page 1200 (0x04b0), little-endian words.
  EXPECT_EQ(translations->children.front().value, std::string("\x00\x00\xb0\x04", 4));

  const std::map<std::wstring, std::wstring> expected = {
      {L"CompanyName", L"Veltrix"},
      {L"FileDescription", L"琪羽SDK客服工作台"},
      {L"FileVersion", L"1.0.0"},
      {L"LegalCopyright", L"Copyright © 2026 Veltrix"},
      {L"ProductName", L"琪羽SDK客服工作台"},
      {L"ProductVersion", L"1.0.0"},
  };
  ASSERT_FALSE(strings->children.empty());
  std::map<std::wstring, std::wstring> found;
  for (const VersionNode& entry : strings->children.front().children) {
    EXPECT_EQ(entry.type, 1) << "a binary value under " << toUtf8(entry.key);
    found[entry.key] = entry.text();
  }
  EXPECT_EQ(found, expected);

  // And Windows reads the same through the table its translation names.
  const std::wstring path = releaseHostPath();
  std::vector<char> info(GetFileVersionInfoSizeW(path.c_str(), nullptr));
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, info.size(), info.data()));
  for (const auto& [name, value] : expected) {
    wchar_t* text = nullptr;
    UINT length = 0;
    const std::wstring query = L"\\StringFileInfo\\000004b0\\" + name;
    ASSERT_TRUE(VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &length)) << toUtf8(name);
    EXPECT_EQ(std::wstring(text), value) << toUtf8(name);
  }
}

// An element of an XML document: how deep it sits, its name and attributes.
struct XmlElement {
  int depth = 0;
  std::string name;
  std::map<std::string, std::string> attributes;
  bool operator==(const XmlElement&) const = default;
};

void PrintTo(const XmlElement& element, std::ostream* out) {
  *out << element.depth << ":<" << element.name;
  for (const auto& [name, value] : element.attributes) *out << ' ' << name << "=\"" << value << '"';
  *out << '>';
}

constexpr std::string_view kBlank = " \t\r\n";

// The elements of a document in order, with enough of XML for a manifest (no
// CDATA, no '>' in values). Text other than white space comes as an element
// "#text", so that a comparison sees it; the declaration and comments are left out.
std::vector<XmlElement> xmlElements(std::string_view xml) {
  std::vector<XmlElement> elements;
  if (xml.starts_with("\xEF\xBB\xBF")) xml.remove_prefix(3);
  int depth = 0;
  for (std::size_t at = 0; at < xml.size();) {
    const std::size_t open = xml.find('<', at);
    const std::string_view text = xml.substr(at, open == std::string_view::npos ? open : open - at);
    if (text.find_first_not_of(kBlank) != std::string_view::npos) {
      elements.push_back({depth, "#text", {{"", std::string(text)}}});
    }
    if (open == std::string_view::npos) break;
    if (xml.substr(open).starts_with("<!--")) {
      const std::size_t end = xml.find("-->", open);
      at = end == std::string_view::npos ? xml.size() : end + 3;
      continue;
    }
    const std::size_t close = xml.find('>', open);
    if (close == std::string_view::npos) {
      elements.push_back({depth, "#unclosed", {}});
      break;
    }
    std::string_view tag = xml.substr(open + 1, close - open - 1);
    at = close + 1;
    if (tag.starts_with('?')) continue;
    if (tag.starts_with('/')) {
      --depth;
      continue;
    }
    const bool empty = tag.ends_with('/');
    if (empty) tag.remove_suffix(1);
    const std::size_t nameEnd = std::min(tag.find_first_of(kBlank), tag.size());
    XmlElement element{depth, std::string(tag.substr(0, nameEnd)), {}};
    for (std::size_t cursor = tag.find_first_not_of(kBlank, nameEnd); cursor != std::string_view::npos;) {
      const std::size_t equals = tag.find('=', cursor);
      const std::size_t valueStart =
          tag.find_first_not_of(kBlank, equals == std::string_view::npos ? tag.size() : equals + 1);
      const std::size_t valueEnd =
          valueStart == std::string_view::npos ? valueStart : tag.find(tag[valueStart], valueStart + 1);
      if (valueEnd == std::string_view::npos) {
        element.attributes["#malformed"] = std::string(tag.substr(cursor));
        break;
      }
      std::string_view name = tag.substr(cursor, equals - cursor);
      name = name.substr(0, name.find_last_not_of(kBlank) + 1);
      element.attributes[std::string(name)] = std::string(tag.substr(valueStart + 1, valueEnd - valueStart - 1));
      cursor = tag.find_first_not_of(kBlank, valueEnd + 1);
    }
    elements.push_back(std::move(element));
    if (!empty) ++depth;
  }
  return elements;
}

TEST_F(ReleaseExecutable, TheManifestHoldsOnlyTheCommonControlsDependency) {
  // No DPI awareness (the window takes it at run time), no code page, no
  // supported systems and no execution level: only the controls the task
  // dialog needs.
  const std::vector<XmlElement> expected = {
      {0, "assembly", {{"xmlns", "urn:schemas-microsoft-com:asm.v1"}, {"manifestVersion", "1.0"}}},
      {1, "dependency", {}},
      {2, "dependentAssembly", {}},
      {3,
       "assemblyIdentity",
       {{"type", "win32"},
        {"name", "Microsoft.Windows.Common-Controls"},
        {"version", "6.0.0.0"},
        {"processorArchitecture", "*"},
        {"publicKeyToken", "6595b64144ccf1df"},
        {"language", "*"}}},
  };
  const std::string manifest = resource(CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
  ASSERT_FALSE(manifest.empty()) << "no manifest";
  EXPECT_EQ(xmlElements(manifest), expected) << manifest;
}

// The manifest as the loader reads it, through an activation context.
class Manifest : public ReleaseExecutable {
 protected:
  void SetUp() override {
    ReleaseExecutable::SetUp();
    const std::wstring path = releaseHostPath();
    ACTCTXW request{};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path.c_str();
    request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << "the manifest does not load (error " << GetLastError() << ")";
  }
  void TearDown() override {
    if (context != INVALID_HANDLE_VALUE) ReleaseActCtx(context);
    ReleaseExecutable::TearDown();
  }

  HANDLE context = INVALID_HANDLE_VALUE;
};

TEST_F(Manifest, AsksForCommonControlsSix) {
  // The assemblies the manifest depends on, resolved as the loader does.
  SIZE_T size = 0;
  QueryActCtxW(0, context, nullptr, ActivationContextDetailedInformation, nullptr, 0, &size);
  std::vector<char> detailsBuffer(std::max<SIZE_T>(size, sizeof(ACTIVATION_CONTEXT_DETAILED_INFORMATION)));
  auto* details = reinterpret_cast<ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(detailsBuffer.data());
  ASSERT_TRUE(
      QueryActCtxW(0, context, nullptr, ActivationContextDetailedInformation, details, detailsBuffer.size(), nullptr))
      << "error " << GetLastError();
  bool commonControlsSix = false;
  for (DWORD index = 1; index <= details->ulAssemblyCount; ++index) {
    SIZE_T needed = 0;
    QueryActCtxW(0, context, &index, AssemblyDetailedInformationInActivationContext, nullptr, 0, &needed);
    std::vector<char> buffer(needed);
    auto* assembly = reinterpret_cast<ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer.data());
    if (!QueryActCtxW(0, context, &index, AssemblyDetailedInformationInActivationContext, assembly, needed, nullptr)) {
      continue;
    }
    const std::wstring identity(assembly->lpAssemblyEncodedAssemblyIdentity,
                                assembly->ulEncodedAssemblyIdentityLength / sizeof(wchar_t));
    // Resolved to the newest 6.0 the system holds.
    if (identity.find(L"Microsoft.Windows.Common-Controls,") == 0 &&
        identity.find(L"version=\"6.0.") != std::wstring::npos) {
      commonControlsSix = true;
    }
  }
  EXPECT_TRUE(commonControlsSix);
}

TEST_F(ReleaseExecutable, TheMainThreadReservesOneMebibyteOfStack) {
  // The executable's own headers, as the loader reads them for the first thread.
  const std::string image = readFile(releaseHostPath());
  ASSERT_GE(image.size(), sizeof(IMAGE_DOS_HEADER));
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, image.data(), sizeof(dos));
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  ASSERT_GE(image.size(), dos.e_lfanew + sizeof(IMAGE_NT_HEADERS64));
  IMAGE_NT_HEADERS64 headers;
  std::memcpy(&headers, image.data() + dos.e_lfanew, sizeof(headers));
  ASSERT_EQ(headers.Signature, IMAGE_NT_SIGNATURE);
  ASSERT_EQ(headers.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  EXPECT_EQ(headers.OptionalHeader.SizeOfStackReserve, 1024u * 1024u);
  EXPECT_EQ(headers.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

}  // namespace
}  // namespace helmark::win32::testing
