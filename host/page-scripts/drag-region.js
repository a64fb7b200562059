// A primary-button press directly on an element marked as a drag region moves
// the window; the second press of a double click maximises or restores it.
(() => {
  const host = window.__HELMARK_HOST__;
  if (window !== window.top || !host) return;
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute('data-helmark-drag-region')) return;
    const command = event.detail === 2 ? 'window|dragRegionToggleMaximized' : 'window|startWindowDrag';
    host.invoke(command, {}).catch((error) => console.error('drag region:', error));
  });
})();
