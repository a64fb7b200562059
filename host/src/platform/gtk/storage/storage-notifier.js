// Runs in the framed back office's own script world, before its scripts: the
// host's storage world cannot see this world's calls, so each change through
// the storage methods is announced to it as a DOM event. The event carries
// nothing; the storage world reads the storage itself, so a page that fires
// it only makes that world look again.
(() => {
  if (location.protocol !== 'https:') return;
  const target = document;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const announce = () => dispatch.call(target, new Event('helmark-storage-changed'));
  const methods = Storage.prototype;
  for (const name of ['setItem', 'removeItem', 'clear']) {
    const original = methods[name];
    methods[name] = {
      [name](...args) {
        try {
          return original.apply(this, args);
        } finally {
          announce();
        }
      },
    }[name];
  }
})();
