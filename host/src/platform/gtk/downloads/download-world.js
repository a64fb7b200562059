// Runs in the host's own script world "helmark-downloads" of each framed
// document on a trusted back-office origin. A download link to a blob: or
// data: address would navigate the frame there, which the shell page's policy
// refuses (a page of such an address in the back office's place could come
// from any frame inside it); so the download is handed to the host instead.
// A blob is read here, where its own origin may read it, and handed over as a
// data: address; the host applies its download rules as to any other.
(() => {
  const handler = window.webkit?.messageHandlers?.helmarkDownload;
  if (!handler || location.protocol !== 'https:') return;
  const kLargest = 64 * 1024 * 1024;  // bytes; of a larger blob only the size goes
  const origin = location.origin;
  // The shell page's policy keeps the frame it holds from blob: and data:
  // pages; a frame deeper down is under the back office's own policy, where
  // the engine saves a blob download itself (its address names its origin)
  // and refuses a data: one, which names none.
  const framedByShell = window.parent === window.top;
  const handled = framedByShell ? /^(blob|data):/i : /^data:/i;

  const send = (fields) => handler.postMessage(JSON.stringify({ origin, ...fields }));
  // Reads at once, before the page may revoke the address, and hands over
  // what it read once `decision` says yes.
  const hand = (href, name, decision) => {
    const read = /^data:/i.test(href)
      ? Promise.resolve({ name, url: href })
      : fetch(href)
        .then((response) => response.blob())
        .then((blob) => blob.size > kLargest ? { name, size: blob.size } : new Promise((resolve, reject) => {
          const reader = new FileReader();
          reader.onload = () => resolve({ name, url: reader.result });
          reader.onerror = () => reject(reader.error);
          reader.readAsDataURL(blob);
        }));
    Promise.all([read, decision]).then(([fields, go]) => go && send(fields)).catch(() => {});
  };

  // A click on a download link in the document, by the agent or by script,
  // unless the page's own handlers cancel it: known once the click is over.
  window.addEventListener('click', (event) => {
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement && node.hasAttribute('download'));
    if (!link || !handled.test(link.href)) return;
    const decision = new Promise((resolve) => setTimeout(() => resolve(!event.defaultPrevented), 0));
    hand(link.href, link.getAttribute('download'), decision);
  }, true);
  // A link outside the document, clicked by script (download-notifier.js).
  document.addEventListener('helmark-download-link', (event) => {
    let link;
    try {
      link = JSON.parse(event.detail);
    } catch {
      return;
    }
    if (typeof link?.href !== 'string' || !handled.test(link.href)) return;
    hand(link.href, typeof link.name === 'string' ? link.name : '', Promise.resolve(true));
  });
})();
