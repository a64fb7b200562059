// Runs in the host's own script world "helmark-downloads" of each framed
// document on a trusted back-office origin. A download link to a blob: or
// data: address would navigate the frame there, which the shell page's policy
// refuses (a page of such an address in the back office's place could come
// from any frame inside it); so the download is handed to the host instead.
// The content is read here, where its own origin may read it; the host is
// offered its name and size first and judges them before any of it crosses,
// and only after a yes is it handed over, in pieces, each after the last one
// was taken, so the host is never busy with more than one piece at a time.
(() => {
  const handler = window.webkit?.messageHandlers?.helmarkDownload;
  if (!handler || location.protocol !== 'https:') return;
  // Bytes of content in each piece but the last: a multiple of three, so each
  // piece is whole base64 text of its own, 1 MiB long.
  const kPiece = 768 * 1024;
  const kPieceText = (kPiece / 3) * 4;
  const origin = location.origin;
  // The shell page's policy keeps the frame it holds from blob: and data:
  // pages; a frame deeper down is under the back office's own policy, where
  // the engine saves a blob download itself (its address names its origin)
  // and refuses a data: one, which names none.
  const framedByShell = window.parent === window.top;
  const handled = framedByShell ? /^(blob|data):/i : /^data:/i;

  const base64 = (blob) =>
    new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result.slice(reader.result.indexOf(',') + 1));
      reader.onerror = () => reject(reader.error);
      reader.readAsDataURL(blob);
    });
  // Content to hand over: its size, and piece `index` of it as base64 text.
  const fromBlob = (blob) => ({
    size: blob.size,
    piece: (index) => base64(blob.slice(index * kPiece, (index + 1) * kPiece)),
  });
  // A base64 data: address is cut as it is, without decoding it: a large
  // one is too costly to decode at once. Any other is read as a blob.
  const fromAddress = (href) => {
    const comma = href.indexOf(',');
    const text = href.slice(comma + 1);
    if (/;base64$/i.test(href.slice(0, comma)) && text.length % 4 === 0 && /^[A-Za-z0-9+/]*={0,2}$/.test(text)) {
      const padding = text.endsWith('==') ? 2 : text.endsWith('=') ? 1 : 0;
      return {
        size: (text.length / 4) * 3 - padding,
        piece: (index) => Promise.resolve(text.slice(index * kPieceText, (index + 1) * kPieceText)),
      };
    }
    return fetch(href)
      .then((response) => response.blob())
      .then(fromBlob);
  };
  const handOver = async (content, name) => {
    const transfer = await handler.postMessage(JSON.stringify({ origin, name, size: content.size }));
    if (typeof transfer !== 'number' || transfer <= 0) return;
    for (let index = 0; ; index += 1) {
      const last = (index + 1) * kPiece >= content.size;
      const data = await content.piece(index);
      if (!(await handler.postMessage({ transfer, index, last, data })) || last) return;
    }
  };
  // Reads at once, before the page may revoke the address, and offers what
  // it read once `decision` says yes.
  const hand = (href, name, decision) => {
    const read = /^data:/i.test(href)
      ? Promise.resolve().then(() => fromAddress(href))
      : fetch(href)
          .then((response) => response.blob())
          .then(fromBlob);
    Promise.all([read, decision])
      .then(([content, go]) => go && handOver(content, name))
      .catch(() => {});
  };

  // A click on a download link in the document, by the agent or by script,
  // unless the page's own handlers cancel it: known once the click is over.
  window.addEventListener('click', (event) => {
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement && node.hasAttribute('download'));
    if (!link) return;
    // Read once: each read of `href` parses the address again, seconds for
    // a data: address of a hundred megabytes.
    const href = link.href;
    if (!handled.test(href)) return;
    const decision = new Promise((resolve) => setTimeout(() => resolve(!event.defaultPrevented), 0));
    hand(href, link.getAttribute('download'), decision);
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
