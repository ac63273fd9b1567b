// The asset packer (placeholder until written).
int main() { return 1; }
