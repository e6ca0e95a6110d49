// Cigar smoke
version=1
numSystems=1
BEGINSYSTEM()
Name=wisp
TextureFilename=fxsmoke.tif
ShapeType=0
ShapeRadius=1
ShapeRadiusVar=0
Origin=0 0 0
Velocity=0 0 0
Force=0.05 0.3 0
Direction=0 1 0
EmitAngles=8.594368 8.594368 0
Frequency=0 0 0
StartColor=120 170 170 175
EndColor=0 140 140 150
CeilingColor=255 255 255 255
Rate=6
StartSize=0.05
EndSize=0.35
SizeVar=0
Speed=0.4
SpeedVar=0.1
Life=2
LifeVar=0.4
Spin=0
SpinVar=0.6
PulseTimer=-1
AttractFlag=0
AttractPoint=0 0 0
AttractStrength=0
AttachFlag=0
BlendMode=0
UseCollision=0
Anchored=0
ENDSYSTEM()
