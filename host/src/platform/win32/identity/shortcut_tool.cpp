// The installer's helper: makes the Start-menu shortcut with the program's
// application identity, which NSIS cannot set on a shortcut by itself.
//   shortcut-identity.exe <shortcut.lnk> <target.exe> <identity> <description>
// Exit status 0 on success, 1 with the reason on standard error otherwise.

#include <windows.h>
#include <objbase.h>

#include <iostream>

#include "platform/win32/identity/app_identity.hpp"

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    std::cerr << "usage: shortcut-identity <shortcut.lnk> <target.exe> <identity> <description>" << std::endl;
    return 1;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::cerr << "COM is not available" << std::endl;
    return 1;
  }
  const helmark::Result<void> written = helmark::win32::writeShortcutWithIdentity(argv[1], argv[2], argv[3], argv[4]);
  CoUninitialize();
  if (!written) {
    std::cerr << written.error() << std::endl;
    return 1;
  }
  return 0;
}
