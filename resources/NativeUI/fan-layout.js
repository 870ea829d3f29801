// Where each card of the fan stands. The front card (rank 0) hangs at the top centre; older
// cards alternate right and left of it, each a little lower and turned outwards, as if they
// hung on a wide arc.
(function () {
  'use strict';

  const kTop = 18;           // gap above the front card
  const kSideMargin = 24;    // kept free at the left and right edges
  const kMaxStep = 150;      // horizontal distance between neighbouring slots
  const kMinStep = 8;
  const kAnglePerSlot = 5;   // degrees
  const kMaxAngle = 28;      // degrees at the outermost slot
  const kArcRadius = 640;    // how quickly outer cards drop

  // 0, +1, -1, +2, -2, ...
  function slotOf(rank) {
    if (rank === 0) {
      return 0;
    }
    return rank % 2 === 1 ? (rank + 1) / 2 : -rank / 2;
  }

  // sizes: [{width, height}] front first. Returns [{x, y, angle}] front first: the card's
  // centre in page pixels and its clockwise turn in degrees.
  function place(sizes, viewWidth) {
    let outer = 0;
    let widest = { width: 0, height: 0 };
    sizes.forEach(function (size, rank) {
      outer = Math.max(outer, Math.abs(slotOf(rank)));
      if (size.width > widest.width) {
        widest = size;
      }
    });
    const anglePerSlot = outer ? Math.min(kAnglePerSlot, kMaxAngle / outer) : 0;
    const outerTurn = (outer * anglePerSlot * Math.PI) / 180;
    // Horizontal half-extent of the widest card at the outermost turn.
    const extent = (widest.width / 2) * Math.cos(outerTurn) +
      (widest.height / 2) * Math.sin(outerTurn);
    const half = viewWidth / 2;
    const step = outer
      ? Math.max(kMinStep, Math.min(kMaxStep, (half - kSideMargin - extent) / outer))
      : 0;

    return sizes.map(function (size, rank) {
      const slot = slotOf(rank);
      const angle = slot * anglePerSlot;
      const turn = (angle * Math.PI) / 180;
      return {
        x: half + slot * step,
        y: kTop + size.height / 2 + kArcRadius * (1 - Math.cos(turn)),
        angle: angle,
      };
    });
  }

  window.BrindletFanLayout = { place: place };
})();
