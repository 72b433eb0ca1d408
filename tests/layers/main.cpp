// Linked with every object of one layer and only the layers below it: a call
// into a higher layer leaves an undefined symbol and fails the build.
int main() { return 0; }
