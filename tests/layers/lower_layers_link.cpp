// Linked with every object of views, core and platform and nothing above them (see
// CMakeLists).
int main() { return 0; }
