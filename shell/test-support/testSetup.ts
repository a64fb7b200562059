// Frames in unit tests get a window of their own but never load the back
// office: every request of the test DOM is held forever, so a frame's load
// event comes only when a test raises it.
(
  window as unknown as { happyDOM: { settings: { fetch: { interceptor: unknown } } } }
).happyDOM.settings.fetch.interceptor = {
  beforeAsyncRequest: () => new Promise(() => {}),
};
