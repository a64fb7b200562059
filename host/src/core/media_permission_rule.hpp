#pragma once

#include <map>
#include <string>

namespace helmark {

// What a page asks to capture.
struct MediaRequest {
  bool audio = false;
  bool video = false;
  bool display = false;  // the screen or a window
};

enum class MediaDecision { allow, deny, ask };

// The agent's answers to device requests, for the rest of the run, and the
// one prompt that may be open. Only the trusted back office may ask, only for
// the microphone and the camera, and one prompt at a time: a page cannot
// stack prompts or reach the screen.
class MediaPermissions {
 public:
  // `trustedOrigin`: the requesting document's origin when the company's
  // trust rule admits it, else empty.
  MediaDecision decide(const std::string& trustedOrigin, const MediaRequest& request) const;
  // The key under which an answer to this request is kept.
  static std::string answerKey(const std::string& trustedOrigin, const MediaRequest& request);

  void promptOpened() { prompting_ = true; }
  void answered(const std::string& key, bool allowed) {
    answers_[key] = allowed;
    prompting_ = false;
  }

 private:
  std::map<std::string, bool> answers_;
  bool prompting_ = false;
};

// The words the agent reads for the devices asked for.
const char* mediaDevicesText(const MediaRequest& request);

}  // namespace helmark
