#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace helmark::gtk {

// Screenshots pasted into the back office reach its paste handler as a File,
// as in other browsers (see core/pasted_image.hpp). paste-world.js, in the
// host's own world "helmark-paste" of each framed document on a trusted
// origin, holds back a paste that the engine left empty and asks the host for
// the image; the host reads the clipboard's PNG without waiting in the main
// loop and answers with its base64 text, or null when there is none. Foreign
// documents keep the engine's own paste. For as long as the view lives.
void handPastedImages(WebKitWebView* view, const std::string& companyDomain);

}  // namespace helmark::gtk
