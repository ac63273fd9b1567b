// The windowed program (placeholder until written).
int main() { return 1; }
