// The program block.
int main()
{
    return 0;
}
