// Runs in the host's own script world "helmark-storage" of each framed
// document on a trusted back-office origin, before the document's scripts.
// Puts the saved entries (left in this world by the host's data script) back
// into an empty storage, then reports the storage to the host: now, after
// changes, when hidden and when unloaded. The document's own scripts share
// the DOM with this world but none of its globals, so they cannot reach the
// host's handler nor change what is reported for which origin.
(() => {
  const restore = globalThis.__helmarkRestore;
  delete globalThis.__helmarkRestore;
  const handler = window.webkit?.messageHandlers?.helmarkStorage;
  if (!handler || location.protocol !== 'https:') return;
  let storage;
  try {
    storage = window.localStorage;
  } catch {
    return;  // storage refused to this document
  }
  const origin = location.origin;
  const documentId = crypto.randomUUID();

  if (restore && storage.length === 0) {
    for (const key of Object.keys(restore)) {
      try {
        storage.setItem(key, String(restore[key]));
      } catch {
        break;  // over the engine's quota
      }
    }
  }

  // Text entries only; a lone surrogate has no text form and is left out.
  const snapshot = () => {
    const entries = Object.create(null);
    for (let index = 0; index < storage.length; index += 1) {
      const key = storage.key(index);
      const value = key === null ? null : storage.getItem(key);
      if (value !== null && key.isWellFormed() && value.isWellFormed()) entries[key] = value;
    }
    return JSON.stringify(entries);
  };
  let reported = null;
  // One report on its way at a time: a change reported while the host is
  // still reading the last one waits for its answer, so a page that keeps
  // rewriting its storage never queues up reports faster than the host reads.
  let sending = false;
  let changedMeanwhile = false;
  let lastChangedReport = 0;
  // `always`: the host hears of the document even when nothing changed.
  const report = (kind, always) => {
    if (kind === 'changed' && sending) {
      changedMeanwhile = true;
      return;
    }
    const entries = snapshot();
    const changed = entries !== reported;
    if (!changed && !always) return;
    reported = entries;
    if (kind === 'changed') lastChangedReport = Date.now();
    const head = `{"kind":${JSON.stringify(kind)},"origin":${JSON.stringify(origin)},"document":"${documentId}"`;
    sending = true;
    handler
      .postMessage(changed ? `${head},"entries":${entries}}` : `${head}}`)
      .catch(() => {})
      .finally(() => {
        sending = false;
        if (changedMeanwhile) {
          changedMeanwhile = false;
          report('changed', false);
        }
      });
  };

  // Debounced: shortly after the last change, and never later than kLongest
  // after the first one of a burst; changes keep at least kLeastApart
  // between their reports.
  const kDelay = 250;
  const kLongest = 2000;
  const kLeastApart = 2000;
  let timer = 0;
  let firstChange = 0;
  const settle = () => {
    clearTimeout(timer);
    timer = 0;
  };
  document.addEventListener('helmark-storage-changed', () => {
    const now = Date.now();
    if (!timer) firstChange = now;
    clearTimeout(timer);
    timer = setTimeout(() => {
      settle();
      report('changed', false);
    }, Math.max(0, Math.min(kDelay, firstChange + kLongest - now), lastChangedReport + kLeastApart - now));
  });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'hidden') return;
    settle();
    report('hidden', true);
  });
  window.addEventListener('pagehide', () => {
    settle();
    report('gone', true);
  });
  window.addEventListener('pageshow', (event) => {
    if (event.persisted) report('opened', true);
  });
  report('opened', true);
})();
