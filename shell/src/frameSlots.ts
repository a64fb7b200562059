// Which frame elements the content frame holds. A refresh or a notification
// click asks for a new element (a fresh document at the target); the one it
// replaces is not discarded at once but first retired: taken out of sight and
// out of the accessibility tree, and let go a little later. Discarding a frame
// element while an accessibility client walks the tree can bring down the
// engine's web process; a frame already gone from the tree is safe to discard.

export interface FrameSlot {
  key: number;
  url: string;
  retiring: boolean;
}

// The slots for the current key and address: unchanged while the key is the
// same, else every earlier slot retiring and a new one last.
export function frameSlots(slots: readonly FrameSlot[], key: number, url: string): readonly FrameSlot[] {
  const current = slots.at(-1);
  if (current !== undefined && current.key === key) {
    return current.url === url ? slots : [...slots.slice(0, -1), { ...current, url }];
  }
  return [...slots.map((slot) => (slot.retiring ? slot : { ...slot, retiring: true })), { key, url, retiring: false }];
}

// The slots once the retiring ones of `keys` have been let go.
export function withoutRetired(slots: readonly FrameSlot[], keys: ReadonlySet<number>): readonly FrameSlot[] {
  const kept = slots.filter((slot) => !(slot.retiring && keys.has(slot.key)));
  return kept.length === slots.length ? slots : kept;
}

// Runs `then` once the page has been drawn twice: the first drawing lays out
// what changed before it (and brings the accessibility tree up to date), the
// second comes after it. Returns the cancel.
export function afterTwoDrawings(scope: Window, then: () => void): () => void {
  let handle = scope.requestAnimationFrame(() => {
    handle = scope.requestAnimationFrame(then);
  });
  return () => scope.cancelAnimationFrame(handle);
}
