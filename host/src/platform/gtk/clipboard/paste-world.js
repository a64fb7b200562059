// Runs in the host's own script world "helmark-paste" of each framed document
// on a trusted back-office origin. With a screenshot on the clipboard, the
// engine hands the paste event nothing to read (no types, items or files) and
// in an editor inserts the image itself; other browsers give the page's paste
// handler the image as a File, which is what the back office's composer takes.
// So a paste that carries nothing is held back here, before the document's
// own handlers, and the host is asked for the clipboard's image; the paste is
// then handed to the document again with the image as a File (or empty, as it
// was, when there is none). An editor whose handlers leave the paste to the
// browser gets the image inserted, as the engine would have done.
(() => {
  const handler = window.webkit?.messageHandlers?.helmarkPaste;
  if (!handler || location.protocol !== 'https:') return;
  const origin = location.origin;

  const pngFile = (base64) => {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
    return new File([bytes], 'image.png', { type: 'image/png' });
  };
  // Where pasting inserts rich content: an editor, not a form field.
  const richEditor = (target) => {
    const element = target instanceof Element ? target : target.parentElement;
    return !!element?.isContentEditable;
  };

  // A middle click pastes the primary selection, not the clipboard: a paste
  // then is never given the clipboard's image.
  let middleClick = false;
  const pressed = (event) => {
    if (event.isTrusted) middleClick = event.type === 'mousedown' && event.button === 1;
  };
  window.addEventListener('mousedown', pressed, true);
  window.addEventListener('keydown', pressed, true);
  window.addEventListener(
    'mouseup',
    (event) => {
      if (event.isTrusted && event.button === 1) setTimeout(() => (middleClick = false), 0);
    },
    true,
  );

  window.addEventListener(
    'paste',
    (event) => {
      const data = event.clipboardData;
      if (!event.isTrusted || middleClick || !data || data.types.length > 0 || data.files.length > 0) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      const target = event.target;
      handler
        .postMessage(origin)
        .then((image) => {
          if (!target.isConnected) return;
          const carried = new DataTransfer();
          if (typeof image === 'string' && image !== '') carried.items.add(pngFile(image));
          const paste = new ClipboardEvent('paste', {
            clipboardData: carried,
            bubbles: true,
            cancelable: true,
            composed: true,
          });
          target.dispatchEvent(paste);
          if (paste.defaultPrevented || carried.files.length === 0 || !richEditor(target)) return;
          document.execCommand('insertImage', false, URL.createObjectURL(carried.files[0]));
        })
        .catch(() => {});
    },
    true,
  );
})();
