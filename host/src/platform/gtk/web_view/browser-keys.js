// Runs in the host's own script world "helmark-keys" of every document: a
// browser's find and print keys. Ctrl+F asks the host for its find bar, from
// the window's chrome too, since the bar finds in the back office wherever the
// keyboard is; Ctrl+P prints the framed document it was pressed in (never the
// chrome), through the host's print gate, for which the key press is the
// agent's action. A page that handles a key itself (it prevents the default)
// keeps its own shortcut.
(() => {
  const framed = window !== window.top;
  const handler = window.webkit?.messageHandlers?.helmarkKeys;
  window.addEventListener(
    'keydown',
    (event) => {
      if (!event.isTrusted || event.repeat || !event.ctrlKey || event.altKey || event.shiftKey || event.metaKey) return;
      const key = event.key.toLowerCase();
      if (key !== 'f' && !(key === 'p' && framed)) return;
      // Known once the page's own handlers have run.
      setTimeout(() => {
        if (event.defaultPrevented) return;
        if (key === 'p') {
          window.print();
          return;
        }
        // Finding moves the document's selection, and with it the focus, to the
        // match: once the bar closes, the element that had the keyboard gets it back.
        const had = document.activeElement;
        handler?.postMessage('find').then(
          (closed) => {
            if (closed === true && had !== null && had !== document.body && had.isConnected) {
              had.focus({ preventScroll: true });
            }
          },
          () => {},
        );
      }, 0);
    },
    true,
  );
})();
