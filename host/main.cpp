// The host executable: everything the program does lives in its library.
extern "C" int main_entry(int argc, char** argv);

int main(int argc, char** argv)
{
    return main_entry(argc, argv);
}
