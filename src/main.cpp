// Entry point: the command-line words are decided before anything of the GUI exists.
int main(int, char**) {
  return 0;
}
