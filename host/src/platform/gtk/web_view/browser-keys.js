// Runs in the host's own script world "helmark-keys" of every framed
// document: a browser's find and print keys. Ctrl+F asks the host for its
// find bar; Ctrl+P prints the document it was pressed in (the back office,
// not the window's chrome), through the host's print gate, for which the key
// press is the agent's action. A page that handles a key itself (it prevents
// the default) keeps its own shortcut.
(() => {
  if (window === window.top) return;
  const handler = window.webkit?.messageHandlers?.helmarkKeys;
  window.addEventListener(
    'keydown',
    (event) => {
      if (!event.isTrusted || event.repeat || !event.ctrlKey || event.altKey || event.shiftKey || event.metaKey) return;
      const key = event.key.toLowerCase();
      if (key !== 'f' && key !== 'p') return;
      // Known once the page's own handlers have run.
      setTimeout(() => {
        if (event.defaultPrevented) return;
        if (key === 'p') window.print();
        else handler?.postMessage('find').catch(() => {});
      }, 0);
    },
    true,
  );
})();
