// SDL audio device (placeholder until written).
