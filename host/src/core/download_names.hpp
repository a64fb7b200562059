#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace helmark {

// The longest file name a download gets, in bytes. Room is left under the
// usual 255-byte limit for a number (" (12)") and a temporary suffix.
inline constexpr std::size_t kMaxDownloadNameBytes = 200;
// How many numbered names a download tries before it gives up on a folder.
inline constexpr unsigned kNumberedDownloadNames = 10000;
// The name a download gets when nothing usable is suggested.
inline constexpr char kFallbackDownloadName[] = "download";

// A plain file name for the download folder from whatever a page or server
// suggests: valid UTF-8; only the last path part ("/" and "\" both
// separate); no control characters, no bidirectional-text controls (they can
// disguise an extension), no invisible characters (zero-width ones), one space
// for each run of spaces, no leading dots, no surrounding spaces; at most
// kMaxDownloadNameBytes, cut inside the stem so the extension stays.
// Never empty, never "." or "..". Names that look executable stay as they
// are: the file is written without execute permission.
std::string safeDownloadName(std::string_view suggested);

// Whether a desktop runs the file or opens it as a program, by the last
// extension of the name it is saved under (safeDownloadName's, which turns
// bidirectional-text controls into "_", so a disguised extension is judged by
// what it really is), in any case, trailing dots and spaces ignored:
// .desktop, .sh, .exe, .bat, .cmd, .msi, .jar, .appimage, .deb, .rpm.
bool isRunnableDownloadName(std::string_view suggested);

// The name with a number for a file that is taken: "report.txt" numbered 1
// is "report (1).txt"; number 0 is the name itself. `name` is a safe name.
std::string numberedDownloadName(const std::string& name, unsigned number);

}  // namespace helmark
