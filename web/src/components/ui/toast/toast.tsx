import { useSyncExternalStore } from 'react';
import { createRoot } from 'react-dom/client';
import X from 'lucide-react/icons/x';
import './toast.css';

/** How long a message stays before it leaves. */
export const TOAST_DURATION_MS = 3000;
/** Length of the enter and leave motions. */
export const TOAST_MOTION_MS = 300;

interface ToastEntry {
  id: number;
  text: string;
  leaving: boolean;
}

// One message at a time (the "global" key): a new message sends the current one out and takes
// its place. Leaving messages stay in the list only until their leave motion has played.
let entries: ToastEntry[] = [];
let nextId = 1;
let stayTimer: ReturnType<typeof setTimeout> | undefined;
const removalTimers = new Set<ReturnType<typeof setTimeout>>();
const listeners = new Set<() => void>();
let hostElement: HTMLElement | undefined;

function publish(next: ToastEntry[]) {
  entries = next;
  listeners.forEach((listener) => listener());
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function startLeaving(id: number) {
  publish(entries.map((entry) => (entry.id === id ? { ...entry, leaving: true } : entry)));
  const timer = setTimeout(() => {
    removalTimers.delete(timer);
    publish(entries.filter((entry) => entry.id !== id));
  }, TOAST_MOTION_MS);
  removalTimers.add(timer);
}

/** Mounts the toast layer into the page on first use, so callers need no provider. */
function ensureHost() {
  if (hostElement?.isConnected) return;
  hostElement = document.createElement('div');
  hostElement.className = 'toast-host';
  document.body.appendChild(hostElement);
  createRoot(hostElement).render(<ToastHost />);
}

/** Shows an error message at the top of the window for 3000 ms, replacing any current one. */
export function showErrorToast(text: string): void {
  ensureHost();
  clearTimeout(stayTimer);
  const current = entries.find((entry) => !entry.leaving);
  if (current) startLeaving(current.id);
  const entry: ToastEntry = { id: nextId++, text, leaving: false };
  publish([...entries, entry]);
  stayTimer = setTimeout(() => startLeaving(entry.id), TOAST_DURATION_MS);
}

/** Removes every message at once and cancels their timers (between tests); the layer stays. */
export function resetToastsForTesting(): void {
  clearTimeout(stayTimer);
  removalTimers.forEach((timer) => clearTimeout(timer));
  removalTimers.clear();
  publish([]);
}

/** The layer the messages are drawn in. */
export function ToastHost() {
  const shown = useSyncExternalStore(subscribe, () => entries);
  return (
    <div className="toast-layer">
      {shown.map((entry) => (
        <div
          key={entry.id}
          role="alert"
          className={entry.leaving ? 'toast-message toast-error toast-leaving' : 'toast-message toast-error'}
        >
          <X className="toast-icon" size={16} aria-hidden="true" />
          <div className="toast-text">{entry.text}</div>
        </div>
      ))}
    </div>
  );
}
