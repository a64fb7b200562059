// Runs in the host's own script world "helmark-origin" of every framed
// document, before the document's scripts, and tells the host the origin of
// each document that the shell page's own frame commits. Frames inside the
// back office (a foreign widget among them) say nothing; neither can the
// document's own scripts, which share none of this world's globals.
(() => {
  const handler = window.webkit?.messageHandlers?.helmarkOrigin;
  if (!handler || window === window.top || window.parent !== window.top) return;
  handler.postMessage(location.origin).catch(() => {});
})();
