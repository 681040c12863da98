// Sign-in badges of the two outside account providers, drawn for this launcher and carried
// inline in the page (64 × 64 drawings, shown 32 wide).
import type { SVGProps } from 'react';

type BadgeProps = SVGProps<SVGSVGElement>;

/** Round blue badge with a penguin. */
export function PenguinBadge(props: BadgeProps) {
  return (
    <svg viewBox="0 0 64 64" width="64" height="64" {...props}>
      <circle cx="32" cy="32" r="31" fill="#2aa4f4" />
      <circle cx="32" cy="32" r="28.5" fill="none" stroke="#fff" strokeOpacity=".35" strokeWidth="1.5" />
      <ellipse cx="32" cy="36" rx="13.5" ry="17" fill="#16181d" />
      <ellipse cx="32" cy="39.5" rx="9.5" ry="12" fill="#fff" />
      <ellipse cx="27.6" cy="27" rx="2.6" ry="3.4" fill="#fff" />
      <ellipse cx="36.4" cy="27" rx="2.6" ry="3.4" fill="#fff" />
      <circle cx="28.2" cy="27.6" r="1.3" fill="#16181d" />
      <circle cx="35.8" cy="27.6" r="1.3" fill="#16181d" />
      <path d="M27.5 32.2q4.5-2.6 9 0-4.5 3.8-9 0z" fill="#ffb21e" />
      <path d="M21.6 34.5q6.5 4.2 20.8 0l.6 4.4q-11 4.2-22 0z" fill="#e8362d" />
      <path d="M19.2 40.5q-4.6 5-3.2 8.2 2.6-.6 4.4-3.4z M44.8 40.5q4.6 5 3.2 8.2-2.6-.6-4.4-3.4z" fill="#16181d" />
      <path d="M22.5 51.5q3.8-2.2 8.6.3-4.5 2.4-8.6-.3z M32.9 51.8q4.8-2.5 8.6-.3-4.1 2.7-8.6.3z" fill="#ffb21e" />
    </svg>
  );
}

/** Round green badge with two speech bubbles. */
export function BubblesBadge(props: BadgeProps) {
  return (
    <svg viewBox="0 0 64 64" width="64" height="64" {...props}>
      <circle cx="32" cy="32" r="31" fill="#1fba55" />
      <circle cx="32" cy="32" r="28.5" fill="none" stroke="#fff" strokeOpacity=".35" strokeWidth="1.5" />
      <path d="M26 15.5c-8.8 0-15.5 5.7-15.5 12.8 0 4 2.2 7.5 5.7 9.8l-1.5 4.6 5.4-2.8c1.9.6 3.9.9 5.9.9h.9a11 11 0 0 1-.5-3.2c0-7.2 6.7-12.6 15-12.6h.9C40.9 19.8 34.2 15.5 26 15.5z" fill="#fff" />
      <circle cx="20.8" cy="24.9" r="2" fill="#1fba55" />
      <circle cx="31" cy="24.9" r="2" fill="#1fba55" />
      <path d="M41.6 27.4c-7.3 0-13 4.8-13 10.7s5.7 10.7 13 10.7c1.6 0 3.1-.2 4.5-.7l4.4 2.3-1.2-3.8c3.2-2 5.3-5.1 5.3-8.5 0-5.9-5.7-10.7-13-10.7z" fill="#fff" />
      <circle cx="37.2" cy="35.6" r="1.7" fill="#1fba55" />
      <circle cx="46" cy="35.6" r="1.7" fill="#1fba55" />
    </svg>
  );
}
