import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AUTOPLAY_DELAY_MS, BannerCarousel, SLIDE_MS } from './BannerCarousel';

const BANNERS = [
  { id: 1, url: 'a.png' },
  { id: 2, url: 'b.png' },
  { id: 3, url: 'c.png' },
];

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

async function advance(ms: number) {
  await act(async () => {
    vi.advanceTimersByTime(ms);
  });
}

function state(container: Element) {
  const track = container.querySelector<HTMLElement>('.banner_track')!;
  const dots = [...container.querySelectorAll('.banner_dot')];
  return {
    transform: track.style.transform,
    active: dots.findIndex((dot) => dot.classList.contains('banner_dot_active')),
  };
}

describe('BannerCarousel', () => {
  it('moves on every 3000 ms and wraps from the last banner to the first', async () => {
    const { container } = render(<BannerCarousel banners={BANNERS} />);
    await advance(0);
    expect(state(container)).toEqual({ transform: 'translateX(0%)', active: 0 });
    await advance(AUTOPLAY_DELAY_MS);
    expect(state(container)).toEqual({ transform: 'translateX(-100%)', active: 1 });
    await advance(AUTOPLAY_DELAY_MS);
    expect(state(container)).toEqual({ transform: 'translateX(-200%)', active: 2 });
    // Onto the copy of the first banner, then back to the real one without motion.
    await advance(AUTOPLAY_DELAY_MS);
    expect(state(container)).toEqual({ transform: 'translateX(-300%)', active: 0 });
    await advance(SLIDE_MS);
    expect(state(container)).toEqual({ transform: 'translateX(0%)', active: 0 });
    await advance(AUTOPLAY_DELAY_MS);
    expect(state(container)).toEqual({ transform: 'translateX(-100%)', active: 1 });
  });

  it('pauses while the pointer is over it', async () => {
    const { container } = render(<BannerCarousel banners={BANNERS} />);
    await advance(0);
    fireEvent.mouseEnter(container.querySelector('.banner')!);
    await advance(AUTOPLAY_DELAY_MS * 3);
    expect(state(container).active).toBe(0);
    fireEvent.mouseLeave(container.querySelector('.banner')!);
    await advance(AUTOPLAY_DELAY_MS);
    expect(state(container).active).toBe(1);
  });

  it('stands still with one banner and shows no dots; with none it is an empty band', async () => {
    const one = render(<BannerCarousel banners={BANNERS.slice(0, 1)} />);
    await advance(AUTOPLAY_DELAY_MS * 2);
    expect(state(one.container)).toEqual({ transform: 'translateX(0%)', active: -1 });
    expect(one.container.querySelectorAll('.banner_slide')).toHaveLength(1);
    const none = render(<BannerCarousel banners={[]} />);
    expect(none.container.querySelectorAll('.banner_slide')).toHaveLength(0);
    expect(none.container.querySelector('.banner')).not.toBeNull();
  });
});
