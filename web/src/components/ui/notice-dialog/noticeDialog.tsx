import { useEffect, useRef, useSyncExternalStore } from 'react';
import { createRoot } from 'react-dom/client';
import './noticeDialog.css';

/** Length of the open and close motions. */
export const DIALOG_MOTION_MS = 300;

export interface NoticeDialogOptions {
  title: string;
  content: string;
  okText: string;
  onOk: () => void;
}

interface DialogEntry extends NoticeDialogOptions {
  id: number;
  closing: boolean;
}

let dialogs: DialogEntry[] = [];
let nextId = 1;
const listeners = new Set<() => void>();
let hostElement: HTMLElement | undefined;

function publish(next: DialogEntry[]) {
  dialogs = next;
  listeners.forEach((listener) => listener());
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function ensureHost() {
  if (hostElement?.isConnected) return;
  hostElement = document.createElement('div');
  hostElement.className = 'notice-dialog-host';
  document.body.appendChild(hostElement);
  createRoot(hostElement).render(<NoticeDialogHost />);
}

function confirm(id: number) {
  const entry = dialogs.find((dialog) => dialog.id === id);
  if (!entry || entry.closing) return;
  publish(dialogs.map((dialog) => (dialog.id === id ? { ...dialog, closing: true } : dialog)));
  setTimeout(() => publish(dialogs.filter((dialog) => dialog.id !== id)), DIALOG_MOTION_MS);
  entry.onOk();
}

/**
 * Shows a modal notice with one confirm button. Only the button closes it: neither a click on
 * the mask nor the Escape key does.
 */
export function showNoticeDialog(options: NoticeDialogOptions): void {
  ensureHost();
  publish([...dialogs, { ...options, id: nextId++, closing: false }]);
}

function NoticeDialogView({ entry }: { entry: DialogEntry }) {
  const okButton = useRef<HTMLButtonElement>(null);
  useEffect(() => okButton.current?.focus(), []);
  // The dialog is shown without the browser's modal mode, so that the page's own mask (and the
  // toast layer above it) keep their stacking and Escape has nothing to close.
  return (
    <div className={entry.closing ? 'notice-wrap notice-closing' : 'notice-wrap'}>
      <div className="notice-mask" />
      <dialog open className="notice-dialog" aria-modal="true" aria-labelledby={`notice-title-${entry.id}`}>
        <div className="notice-title" id={`notice-title-${entry.id}`}>
          {entry.title}
        </div>
        <div className="notice-content">{entry.content}</div>
        <div className="notice-actions">
          <button ref={okButton} type="button" className="notice-ok" onClick={() => confirm(entry.id)}>
            {entry.okText}
          </button>
        </div>
      </dialog>
    </div>
  );
}

/** The layer the notices are drawn in. */
export function NoticeDialogHost() {
  const shown = useSyncExternalStore(subscribe, () => dialogs);
  return (
    <>
      {shown.map((entry) => (
        <NoticeDialogView key={entry.id} entry={entry} />
      ))}
    </>
  );
}
