// The content frame: the back office in its frame element, with the loading
// panel (or why loading failed), the offline banner and the profile note over it.
import { useEffect, useRef } from 'preact/hooks';
import { LoaderCircle, TriangleAlert, WifiOff } from 'lucide-preact';
import { PRODUCT_NAME } from './settings';
import type { ShellState, ShellStore } from './store';
import { FrameFailurePanel } from './frameFailure';

export const BACK_OFFICE_DEVICES = 'microphone; camera';

export function ContentFrame({ store, state }: { store: ShellStore; state: ShellState }) {
  return (
    <section class="content-frame">
      {state.loadingVisible && state.frameFailure !== null && (
        <FrameFailurePanel store={store} failure={state.frameFailure} />
      )}
      {state.loadingVisible && state.frameFailure === null && (
        <div class="loading-panel" role="status">
          <LoaderCircle size={26} class="spin" />
          <strong>正在载入客服后台</strong>
          <span>登录状态、消息提醒和在线客服工作流全部由线上后台控制。</span>
        </div>
      )}
      {!state.isOnline && (
        <div class="offline-banner" role="status">
          <WifiOff size={16} />
          当前网络不可用。恢复网络后可点击刷新继续工作。
        </div>
      )}
      {state.profileUnwritable && (
        <div class="profile-banner" role="alert">
          <TriangleAlert size={16} />
          无法保存登录状态：本机配置目录不可写入。
        </div>
      )}
      <BackOfficeFrame key={state.frameKey} store={store} url={state.frameUrl} />
    </section>
  );
}

// One frame element per `frameKey`: a new key discards the element with the
// back-office document in it and loads the address afresh.
function BackOfficeFrame({ store, url }: { store: ShellStore; url: string }) {
  const frame = useRef<HTMLIFrameElement>(null);
  useEffect(() => {
    const element = frame.current;
    store.attachFrame(element);
    return () => store.detachFrame(element);
  }, [store]);
  // Microphone and camera for the back office's voice calls: the frame's own
  // origin may ask for them (the host asks the agent), documents it embeds may not.
  return (
    <iframe
      ref={frame}
      class="admin-frame"
      title={PRODUCT_NAME}
      src={url}
      allow={BACK_OFFICE_DEVICES}
      onLoad={() => store.frameLoaded()}
    />
  );
}
