/* The WebView2 SDK names this header with capitals; MinGW-w64 ships it in
   lower case, and the build's file system tells the two apart. */
#include <eventtoken.h>
