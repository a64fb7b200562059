// Desktop notifications and the notification-status button.
import { BellRing } from 'lucide-preact';
import type { Shell } from './shell';
import type { ShellState } from './store';
import type { NotificationPermissionState } from './types';

export const NOTIFICATION_LABELS: Record<NotificationPermissionState, string> = {
  unsupported: '通知不可用',
  'needs-permission': '通知待授权',
  enabled: '通知已开',
  blocked: '通知被拦截',
};

export function NotificationStatusButton({ state }: { shell: Shell; state: ShellState }) {
  const label = NOTIFICATION_LABELS[state.notificationPermission];
  return (
    <button type="button" class={`status native ${state.notificationPermission}`} title="点击测试系统通知">
      <BellRing size={15} />
      {label}
    </button>
  );
}
