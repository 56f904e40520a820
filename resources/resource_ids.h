// Identifiers shared by the resource script and the program.
#pragma once

#define IDI_VELMARIS 101
#define IDS_TITLE 1000

// Data resources, all of the custom type "DDS".
#define IDR_SKY_POSITIVE_X 107
#define IDR_SKY_NEGATIVE_X 108
#define IDR_SKY_POSITIVE_Y 109
#define IDR_SKY_NEGATIVE_Y 110
#define IDR_SKY_POSITIVE_Z 111
#define IDR_SKY_NEGATIVE_Z 112
#define IDR_SAIL_MESH 139
#define IDR_HULL_MESH 140
#define IDR_YACHT_TEXTURE 141
#define IDR_SURF_SOUND 145
