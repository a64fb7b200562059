// A plain Wayland client for the Wayland end-to-end tests: one window of the
// given size that takes the focus (and so covers the host's), and on each
// line "token" on standard input an xdg-activation token from the
// compositor, printed as "token <text>", as a notification server that is a
// client of its compositor gets one for a click. It ends when standard input
// closes.
#define _GNU_SOURCE
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

static struct wl_compositor *compositor;
static struct wl_shm *shm;
static struct xdg_wm_base *wm_base;
static struct xdg_activation_v1 *activation;
static struct wl_surface *surface;
static int width, height, configured;
static char token_text[512];

static void ping(void *data, struct xdg_wm_base *base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
static const struct xdg_wm_base_listener wm_base_listener = {ping};

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
  if (!strcmp(interface, wl_compositor_interface.name))
    compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
  else if (!strcmp(interface, wl_shm_interface.name))
    shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
  else if (!strcmp(interface, xdg_wm_base_interface.name)) {
    wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
    xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
  } else if (!strcmp(interface, xdg_activation_v1_interface.name))
    activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}
static void global_remove(void *data, struct wl_registry *registry, uint32_t name) {}
static const struct wl_registry_listener registry_listener = {global, global_remove};

static struct wl_buffer *grey_buffer(void) {
  const int stride = width * 4, size = stride * height;
  int fd = memfd_create("cover", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) < 0) exit(1);
  uint32_t *pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) exit(1);
  for (int i = 0; i < width * height; ++i) pixels[i] = 0xff808080;
  munmap(pixels, size);
  struct wl_shm_pool *pool = wl_shm_create_pool(shm, fd, size);
  struct wl_buffer *buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

static void surface_configure(void *data, struct xdg_surface *xdg_surface, uint32_t serial) {
  xdg_surface_ack_configure(xdg_surface, serial);
  if (configured++) return;
  wl_surface_attach(surface, grey_buffer(), 0, 0);
  wl_surface_commit(surface);
}
static const struct xdg_surface_listener surface_listener = {surface_configure};

static void toplevel_configure(void *data, struct xdg_toplevel *t, int32_t w, int32_t h, struct wl_array *states) {}
static void toplevel_close(void *data, struct xdg_toplevel *t) {}
static const struct xdg_toplevel_listener toplevel_listener = {toplevel_configure, toplevel_close};

static void token_done(void *data, struct xdg_activation_token_v1 *token, const char *text) {
  snprintf(token_text, sizeof token_text, "%s", text);
}
static const struct xdg_activation_token_v1_listener token_listener = {token_done};

int main(int argc, char **argv) {
  width = argc > 1 ? atoi(argv[1]) : 800;
  height = argc > 2 ? atoi(argv[2]) : 600;
  struct wl_display *display = wl_display_connect(NULL);
  if (!display) return fprintf(stderr, "cover-window: no Wayland display\n"), 1;
  wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (!compositor || !shm || !wm_base || !activation) return fprintf(stderr, "cover-window: missing globals\n"), 1;
  surface = wl_compositor_create_surface(compositor);
  struct xdg_surface *xdg_surface = xdg_wm_base_get_xdg_surface(wm_base, surface);
  xdg_surface_add_listener(xdg_surface, &surface_listener, NULL);
  struct xdg_toplevel *toplevel = xdg_surface_get_toplevel(xdg_surface);
  xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
  xdg_toplevel_set_app_id(toplevel, "helmark-test-cover");
  xdg_toplevel_set_title(toplevel, "cover");
  wl_surface_commit(surface);
  while (!configured) wl_display_dispatch(display);
  wl_display_roundtrip(display);
  printf("mapped\n");
  fflush(stdout);

  char line[64];
  struct pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  for (;;) {
    wl_display_flush(display);
    if (poll(fds, 2, -1) < 0) return 1;
    if (fds[0].revents & POLLIN && wl_display_dispatch(display) < 0) return 1;
    if (!(fds[1].revents & (POLLIN | POLLHUP))) continue;
    if (!fgets(line, sizeof line, stdin)) return 0;
    if (strncmp(line, "token", 5)) continue;
    token_text[0] = 0;
    struct xdg_activation_token_v1 *token = xdg_activation_v1_get_activation_token(activation);
    xdg_activation_token_v1_add_listener(token, &token_listener, NULL);
    xdg_activation_token_v1_set_surface(token, surface);
    xdg_activation_token_v1_commit(token);
    while (!token_text[0]) wl_display_dispatch(display);
    xdg_activation_token_v1_destroy(token);
    printf("token %s\n", token_text);
    fflush(stdout);
  }
}
