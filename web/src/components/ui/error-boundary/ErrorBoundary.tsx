import { Component, type ReactNode } from 'react';

export interface ErrorBoundaryProps {
  children?: ReactNode;
  /** Shown in place of the children once they have failed; nothing by default. */
  fallback?: ReactNode;
}

/**
 * Keeps a failure while drawing one part of a window inside that part: the part gives way to its
 * fallback for the rest of the page's life and everything around it keeps working. The player is
 * told nothing; the failure goes to the page's console for whoever inspects it.
 */
export class ErrorBoundary extends Component<ErrorBoundaryProps, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError(): { failed: boolean } {
    return { failed: true };
  }

  override componentDidCatch(error: unknown): void {
    console.error('A part of the window failed and was left out:', error);
  }

  override render(): ReactNode {
    return this.state.failed ? (this.props.fallback ?? null) : this.props.children;
  }
}
