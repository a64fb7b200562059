// Links that would open a new window go to the user's browser instead.
(() => {
  const host = window.__HELMARK_HOST__;
  if (window !== window.top || !host) return;
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement);
    if (!link || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let address;
    try {
      address = new URL(link.href);
    } catch {
      return;
    }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(address.protocol)) return;
    event.preventDefault();
    host.invoke('opener|openExternalUrl', { url: address.href });
  });
})();
