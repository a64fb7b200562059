// Runs in the framed back office's own script world, before its scripts. A
// download link that is not in the document (made by script and clicked at
// once, the usual way to save a blob) raises its click where the host's
// downloads world cannot hear it, so such a click, unless cancelled, is
// announced to that world as a DOM event with the link's address and name.
(() => {
  if (location.protocol !== 'https:') return;
  const target = document;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const listen = EventTarget.prototype.addEventListener;
  const unlisten = EventTarget.prototype.removeEventListener;
  const links = HTMLAnchorElement.prototype;
  const wanted = (link) => !link.isConnected && link.hasAttribute('download') && /^(blob|data):/i.test(link.href);
  const announce = (link) => {
    const detail = JSON.stringify({ href: link.href, name: link.getAttribute('download') });
    dispatch.call(target, new CustomEvent('helmark-download-link', { detail }));
  };

  const click = links.click;
  links.click = {
    click() {
      if (!wanted(this)) return click.call(this);
      let clicked;
      const note = (event) => (clicked = event);
      listen.call(this, 'click', note);
      try {
        return click.call(this);
      } finally {
        unlisten.call(this, 'click', note);
        if (clicked && !clicked.defaultPrevented) announce(this);
      }
    },
  }.click;
  links.dispatchEvent = {
    dispatchEvent(event) {
      const go = dispatch.call(this, event);
      if (go && event instanceof MouseEvent && event.type === 'click' && wanted(this)) announce(this);
      return go;
    },
  }.dispatchEvent;
})();
