#pragma once

#include "engine/modulation/envelope.h"

// Many envelopes stepped over one sub-block together: a voice's amplitude
// envelopes, one per source, each with its own rates.

namespace corvalune {

// The most envelopes one call steps: a voice's sources.
inline constexpr int kEnvelopeLanes = 8;

// count distinct envelopes (at most kEnvelopeLanes) stepped n times each, levels[k]
// receiving envelope k's level after each of its steps: each envelope's own
// advance, one after the other.
void advanceEnvelopesPlain(Envelope* const* envelopes, const EnvelopeRates* const* rates, float* const* levels,
                           int count, int n);

// The same steps with the same results to the bit. The envelopes in an Exp
// decay or an Exp release, where a voice spends nearly all its life, step
// side by side, four to a register; the others take their own advance.
void advanceEnvelopesLanes(Envelope* const* envelopes, const EnvelopeRates* const* rates, float* const* levels,
                           int count, int n);

// Whether the lanes step these envelopes, in the stages they are in, faster
// than each on its own (BM_AmpEnvelopesForm times both forms).
bool envelopeLanesPay(const Envelope* const* envelopes, const EnvelopeRates* const* rates, int count);

// The same steps again: an Exp decay that holds its level (a held note at
// its sustain) fills its sub-block with it without stepping; the others
// side by side where that pays, else one by one.
void advanceEnvelopes(Envelope* const* envelopes, const EnvelopeRates* const* rates, float* const* levels, int count,
                      int n);

}  // namespace corvalune
