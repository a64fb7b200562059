// A framed back-office document that could not be loaded. The engine raises
// no load event for it, so the host reports it; the loading panel then says
// why, stops its spinner and offers the refresh.
import { RefreshCw, TriangleAlert } from 'lucide-preact';
import type { ShellStore } from './store';
import type { FrameLoadFailure } from './types';

export const FRAME_FAILURE_HEADING = '客服后台载入失败';

export const FRAME_FAILURE_REASONS: Record<FrameLoadFailure, string> = {
  resolve: '无法解析服务器地址，请检查网络。',
  connect: '无法连接到服务器，请检查网络。',
  certificate: '服务器证书不受信任。',
  server: '服务器未能正常响应。',
};

export interface FrameLoadFailureReport {
  url: string;
  reason: FrameLoadFailure;
}

export function readFrameLoadFailure(payload: unknown): FrameLoadFailureReport | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const { url, reason } = payload as { url?: unknown; reason?: unknown };
  if (typeof url !== 'string' || typeof reason !== 'string') return null;
  if (!Object.prototype.hasOwnProperty.call(FRAME_FAILURE_REASONS, reason)) return null;
  return { url, reason: reason as FrameLoadFailure };
}

export function FrameFailurePanel({ store, failure }: { store: ShellStore; failure: FrameLoadFailure }) {
  return (
    <div class="loading-panel load-failed" role="alert">
      <TriangleAlert size={26} />
      <strong>{FRAME_FAILURE_HEADING}</strong>
      <span>{FRAME_FAILURE_REASONS[failure]}</span>
      <button type="button" class="retry-button" onClick={() => store.reloadFrame()}>
        <RefreshCw size={15} />
        刷新客服后台
      </button>
    </div>
  );
}
