// Runs in the host's own script world "helmark-spelling" of every document,
// before its scripts. The engine's spell-checker takes time that grows far
// faster than the text: one unbroken run of a few hundred thousand letters (a
// pasted token, a base64 block) or a huge text stalls the whole web process,
// the shell page with it, for seconds to minutes. So an editable element
// whose text holds a run longer than kLongestRun, or more than kLongestText
// characters, has spell-checking turned off before the engine checks it
// (when it takes focus or input) and back on once its text is ordinary again.
// Only elements turned off here are turned back on.
(() => {
  const kLongestRun = 100;
  const kLongestText = 20000;
  const longRun = new RegExp(`[^\\s]{${kLongestRun + 1}}`);
  const turnedOff = new WeakSet();

  const editableOf = (node) => {
    if (!(node instanceof Element)) return null;
    if (node instanceof HTMLTextAreaElement || node instanceof HTMLInputElement) return node;
    if (!node.isContentEditable) return null;
    // The editing host: the outermost editable element.
    let host = node;
    while (host.parentElement && host.parentElement.isContentEditable) host = host.parentElement;
    return host;
  };
  const textOf = (element) =>
    element instanceof HTMLTextAreaElement || element instanceof HTMLInputElement ? element.value : element.textContent;
  const tooCostly = (text) => text.length > kLongestText || longRun.test(text);

  const review = (event) => {
    const element = editableOf(event.composedPath()[0]);
    if (!element) return;
    const costly = tooCostly(textOf(element) || '');
    if (costly && element.spellcheck) {
      element.spellcheck = false;
      turnedOff.add(element);
    } else if (!costly && turnedOff.has(element)) {
      turnedOff.delete(element);
      element.spellcheck = true;
    }
  };
  // Capturing on the window: before the page's own handlers and before the
  // engine checks the text that focus or input brings.
  for (const type of ['focusin', 'mousedown', 'beforeinput', 'input', 'paste']) {
    window.addEventListener(type, review, { capture: true, passive: true });
  }
})();
