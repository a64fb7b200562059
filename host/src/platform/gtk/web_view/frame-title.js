// Runs in the host's own script world "helmark-title" of the back office's
// document (the one framed by the shell page itself): tells the host its
// title, at first and on every change, so that the shell names the frame after
// it. Assistive technology names a framed document after its frame element.
(() => {
  if (window === window.top || window.parent !== window.top) return;
  const handler = window.webkit?.messageHandlers?.helmarkTitle;
  if (!handler) return;
  let told = null;
  const tell = () => {
    const title = document.title.toWellFormed().trim().slice(0, 200);
    if (title === told) return;
    told = title;
    handler.postMessage(title).catch(() => {});
  };
  const watch = () => {
    tell();
    // The title element lives in the head; a single-page back office changes its text.
    const scope = document.head ?? document.documentElement;
    if (scope) new MutationObserver(tell).observe(scope, { subtree: true, childList: true, characterData: true });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watch, { once: true });
  else watch();
})();
