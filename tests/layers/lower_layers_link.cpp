// Linked with every object below the main window and nothing above them (see CMakeLists).
int main() { return 0; }
