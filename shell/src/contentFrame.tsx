// The content frame: the back office in its frame element, with the loading
// panel (or why loading failed), the offline banner and the profile note over it.
import { useEffect, useReducer, useRef } from 'preact/hooks';
import { LoaderCircle, TriangleAlert, WifiOff } from 'lucide-preact';
import { PRODUCT_NAME } from './settings';
import type { ShellState, ShellStore } from './store';
import { FrameFailurePanel } from './frameFailure';
import { SlowLoadNotice } from './slowLoad';
import { afterTwoDrawings, frameSlots, withoutRetired, type FrameSlot } from './frameSlots';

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
          <SlowLoadNotice key={state.frameKey} store={store} />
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
      <BackOfficeFrames
        store={store}
        frameKey={state.frameKey}
        url={state.frameUrl}
        title={state.frameTitle ?? PRODUCT_NAME}
      />
    </section>
  );
}

// One frame element per `frameKey`: a new key brings a new element that loads
// the address afresh. The element it replaces retires first (see frameSlots.ts)
// and is removed two drawings later.
// Assistive technology names the framed document after its frame element's
// title: the back office's own title once the host has reported it.
function BackOfficeFrames({
  store,
  frameKey,
  url,
  title,
}: {
  store: ShellStore;
  frameKey: number;
  url: string;
  title: string;
}) {
  const slots = useRef<readonly FrameSlot[]>([]);
  slots.current = frameSlots(slots.current, frameKey, url);
  const [, redraw] = useReducer((count: number) => count + 1, 0);
  const retiring = slots.current
    .filter((slot) => slot.retiring)
    .map((slot) => slot.key)
    .join(' ');
  useEffect(() => {
    if (retiring === '') return;
    const keys = new Set(retiring.split(' ').map(Number));
    return afterTwoDrawings(window, () => {
      slots.current = withoutRetired(slots.current, keys);
      redraw(0);
    });
  }, [retiring]);
  return (
    <>
      {slots.current.map((slot) => (
        <BackOfficeFrame key={slot.key} store={store} url={slot.url} title={title} retiring={slot.retiring} />
      ))}
    </>
  );
}

function BackOfficeFrame({
  store,
  url,
  title,
  retiring,
}: {
  store: ShellStore;
  url: string;
  title: string;
  retiring: boolean;
}) {
  const frame = useRef<HTMLIFrameElement>(null);
  useEffect(() => {
    const element = frame.current;
    store.attachFrame(element);
    return () => store.detachFrame(element);
  }, [store]);
  // Microphone and camera for the back office's voice calls: the frame's own
  // origin may ask for them (the host asks the agent), documents it embeds may not.
  // A retiring frame is hidden from sight and from assistive technology, and
  // its load events no longer speak for the frame the panel waits for.
  return (
    <iframe
      ref={frame}
      class={retiring ? 'admin-frame retiring' : 'admin-frame'}
      title={title}
      src={url}
      allow={BACK_OFFICE_DEVICES}
      aria-hidden={retiring ? 'true' : undefined}
      inert={retiring || undefined}
      onLoad={retiring ? undefined : () => store.frameLoaded()}
    />
  );
}
