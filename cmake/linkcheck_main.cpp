// The program of a folder library's link check: it links every object of the library, whole, against
// only the libraries the folder names, and is never run.
int main() { return 0; }
