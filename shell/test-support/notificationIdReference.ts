// For tests of the notification id: an independent reference, FNV-1a in exact integer
// arithmetic over UTF-16 code units, to check the shell's own against.
export function referenceIdRaw(key: string): bigint {
  let h = 0x811c9dc5n;
  for (const unit of Array.from({ length: key.length }, (_, i) => key.charCodeAt(i))) {
    h = ((h ^ BigInt(unit)) * 16777619n) % 2n ** 32n;
  }
  return h;
}

export function referenceId(key: string): number {
  return Number(referenceIdRaw(key) / 2n) || 1;
}
