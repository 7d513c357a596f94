/* A program that imports VeltMarkerProbe from a library whose name the build gives (the import
 * library is made for each name a marker is planted as): started beside the marker under that
 * name, it must leave the mark, or the marker check proves nothing for the name. */
__declspec(dllimport) void VeltMarkerProbe(void);

int main(void)
{
    VeltMarkerProbe();
    return 0;
}
