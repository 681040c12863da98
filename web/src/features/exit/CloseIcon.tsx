import type { SVGProps } from 'react';

/** Grey round close icon with a white cross (a 60 × 60 drawing, carried inline in the page). */
export function CloseIcon(props: SVGProps<SVGSVGElement>) {
  return (
    <svg viewBox="0 0 60 60" width="60" height="60" {...props}>
      <circle cx="30" cy="30" r="30" fill="#000" fillOpacity=".35" />
      <circle cx="30" cy="30" r="27" fill="#5b5e66" />
      <path d="M21 21l18 18M39 21L21 39" stroke="#fff" strokeWidth="4" strokeLinecap="round" />
    </svg>
  );
}
