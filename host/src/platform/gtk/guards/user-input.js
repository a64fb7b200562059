// Runs in the host's own script world "helmark-input" of every framed
// document, before the document's scripts. The engine tells the host of a
// click or key press on the view, not which frame took it; this tells the
// host when the input reached the document that the shell page's own frame
// holds, with that document's origin. Input in the shell page itself (its
// title bar) or in frames inside the back office (a foreign widget among
// them) is not the back office's and says nothing. Only the engine makes
// trusted events; the document's own scripts share none of this world.
(() => {
  const handler = window.webkit?.messageHandlers?.helmarkInput;
  if (!handler || window === window.top || window.parent !== window.top) return;
  // Keys that change no content and stand for no request of the agent.
  const idleKeys = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'Escape']);
  const report = (event) => {
    if (!event.isTrusted || (event.type === 'keydown' && idleKeys.has(event.key))) return;
    handler.postMessage(location.origin).catch(() => {});
  };
  for (const type of ['pointerdown', 'mousedown', 'keydown']) window.addEventListener(type, report, true);
})();
