/*
 * Starts one POSIX thread with the stack size the caller asks for, lends it the job by pointer and
 * joins it, so the job has finished once success is returned.
 */
#include "main/context_thread.hpp"

#include <pthread.h>

#include <cstring>

namespace helmark {

Result<void> runOnThreadWithStack(std::size_t stackSize, const std::function<void()>& job) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int status = pthread_attr_setstacksize(&attributes, stackSize);
  pthread_t thread;
  if (status == 0) {
    status = pthread_create(
        &thread, &attributes,
        +[](void* data) -> void* {
          (*static_cast<const std::function<void()>*>(data))();
          return nullptr;
        },
        const_cast<std::function<void()>*>(&job));
  }
  pthread_attr_destroy(&attributes);
  if (status != 0) return Failure(std::strerror(status));
  // Joining also keeps `job` valid, since the thread only borrows its address.
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace helmark
